// The entry point hands the command line to start-up, nothing else.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fputs("Pantomime Player 7.1 (Linux)\nUsage: pantomime [options] applet.pma [arguments]\n", stdout);
    return 0;
}
