/* Prints the X server's current cursor image, as the XFixes extension
 * reports it, for the pointer tests: a line "width height xhot yhot", then
 * the pixels as 0xAARRGGBB numbers (alpha premultiplied), one row a line.
 * DISPLAY names the server. Exit status 1 when the server or the extension
 * is missing. */
#include <stdio.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

int main(void)
{
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(display, &event_base, &error_base)) {
    fprintf(stderr, "no XFixes extension\n");
    XCloseDisplay(display);
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) {
    fprintf(stderr, "no cursor image\n");
    XCloseDisplay(display);
    return 1;
  }
  printf("%d %d %d %d\n", image->width, image->height, image->xhot, image->yhot);
  for (int y = 0; y < image->height; y++) {
    for (int x = 0; x < image->width; x++)
      printf("%s%lu", x ? " " : "", image->pixels[y * image->width + x] & 0xFFFFFFFFul);
    printf("\n");
  }
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
