// The anim list: records, lookup, copies, freeing with the layers' orphan
// rule, the realizing of preloaded frames and shutdown.
#include <cstring>
#include <utility>
#include <vector>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/files/loader_list.h"
#include "core/objects/object_data.h"
#include "display/output_state.h"
#include "layers/brush_store.h"
#include "layers/layer_use.h"
#include "layers/output_select.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_reader.h"
#include "media/anim/anim_record.h"
#include "media/anim/anim_save.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_triple.h"

// The heads are plain ObjectHeaders that are cast back to records, so the header must stay the
// first member of AnimRecord.
ObjectHeader* anim_list = nullptr;
ObjectHeader* anim_stream_list = nullptr;

namespace {

// A null result means either no text or no memory; reopen tells them apart by testing the source
// text first.
char* text_copy(const char* text)
{
  if (!text) return nullptr;
  const size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(mem_alloc(n + 1, 0));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// The record must already be off anim_list, for nothing is unlinked here. Without a VM state the
// object data is left alone.
void record_free(VmState* s, AnimRecord* a)
{
  AnimFrameArrays arrays{a->bitmaps, a->masks, a->alphas, a->raw_frames};
  // The frames go before the reader is closed, because raw frames are handed back through it.
  anim_frame_arrays_free(&arrays, a->frame_count, a->reader);
  anim_reader_close(a->reader);
  mem_free(a->delays);
  mem_free(a->path);
  mem_free(a->adapter);
  if (s) objdata_free_all(s, &a->header.data);
  mem_free(a);
}

AnimRecord* find_live(ObjectRef ref)
{
  for (AnimRecord* a = anim_first(); a; a = anim_next(a))
    if (!a->freed && object_ref_equal(a->header.ref, ref)) return a;
  return nullptr;
}

// An automatic reference {0, the record}: the old id is free for a new anim.
void orphan(AnimRecord* a)
{
  a->header.ref = ObjectRef{0, a};
  // The mark hides the record from ordinary lookups and lets purge_freed_anims collect it once no
  // layer uses it.
  a->freed = 1;
}

// The copy of a disk anim reads the file through a reader of its own,
// which must still deliver frames of the size and number the anim has.
ErrorCode reopen(const AnimRecord* source, AnimRecord* copy)
{
  AnimReader* r = nullptr;
  AnimReaderInfo info{};
  ErrorCode code = anim_reader_open(source->path, loader_name(source->loader), source->adapter,
                                    static_cast<int>(source->deinterlace), static_cast<int>(source->load_transparency),
                                    &r, &info);
  if (code) return code;
  // The source size is compared, not the shown one: an anim scaled to 320x240 from a 640x480 file
  // must still find 640x480. A file that went from 100 frames to 90 is refused.
  if (info.width != source->source_width || info.height != source->source_height ||
      info.frame_count != source->frame_count) {
    anim_reader_close(r);
    set_error_arg_string(source->path);
    return ERR_OPENANIM2;
  }
  // From here the copy owns the reader, so anim_copy's cleanup closes it if a text copy below
  // fails. Before this point it has to be closed by hand.
  copy->reader = r;
  if (!(copy->path = text_copy(source->path))) return ERR_MEM;
  if (source->adapter && !(copy->adapter = text_copy(source->adapter))) return ERR_MEM;
  return ERR_NONE;
}

// A frame is copied in the state it is in, as a bitmap at the anim's size or as raw pixels at the
// source size. On an error the frames already copied stay in f for the caller to free.
ErrorCode copy_frames(const AnimRecord* a, AnimFrameArrays* f)
{
  for (int i = 0; i < a->frame_count; i++) {
    if (a->bitmaps[i]) {
      ErrorCode code = bitmap_copy_convert(a->bitmaps[i], a->masks[i], a->alphas[i], 0, 0, a->width, a->height, 0,
                                           nullptr, nullptr, &f->bitmaps[i], &f->masks[i], &f->alphas[i]);
      if (code) return code;
    } else if (a->raw_frames[i]) {
      // Widened before multiplying, so the product is not computed in int; 320x240 gives 307200
      // bytes.
      const size_t bytes = size_t(a->source_width) * size_t(a->source_height) * 4;
      // This memory comes from mem_alloc and not from a reader, which is why the copy of a
      // preloaded anim has none and anim_copy frees with a null one.
      if (!(f->raw_frames[i] = static_cast<uint32_t*>(mem_alloc(bytes, 0)))) return ERR_MEM;
      std::memcpy(f->raw_frames[i], a->raw_frames[i], bytes);
      // The alpha plane can exist while the pixels are still raw, so it is copied separately.
      if (a->alphas[i] && !(f->alphas[i] = alpha_duplicate(a->alphas[i], a->source_width, a->source_height)))
        return ERR_ALLOCALPHA;
    }
  }
  return ERR_NONE;
}

}  // namespace

// Each slot has to start null, as null means that a frame lacks that plane. If one array cannot be
// had, the others are released and out is left empty.
bool anim_frame_arrays_new(int count, AnimFrameArrays* out)
{
  const size_t n = static_cast<size_t>(count);
  out->bitmaps = static_cast<BitmapHandle**>(mem_alloc(n * sizeof(BitmapHandle*), 1));
  out->masks = static_cast<BitmapHandle**>(mem_alloc(n * sizeof(BitmapHandle*), 1));
  out->alphas = static_cast<BitmapHandle**>(mem_alloc(n * sizeof(BitmapHandle*), 1));
  out->raw_frames = static_cast<uint32_t**>(mem_alloc(n * sizeof(uint32_t*), 1));
  if (out->bitmaps && out->masks && out->alphas && out->raw_frames) return true;
  anim_frame_arrays_free(out, 0, nullptr);
  return false;
}

// The reader must be the one that supplied the raw frames, and still open. Each array is tested
// because anim_copy can pass an empty set together with the full frame count of a disk anim.
void anim_frame_arrays_free(AnimFrameArrays* f, int count, AnimReader* reader)
{
  for (int i = 0; i < count; i++) {
    if (f->bitmaps) bitmap_free(f->bitmaps[i]);
    if (f->masks) plane_free(f->masks[i]);
    if (f->alphas) plane_free(f->alphas[i]);
    if (f->raw_frames) anim_reader_free_frame(reader, f->raw_frames[i]);
  }
  mem_free(f->bitmaps);
  mem_free(f->masks);
  mem_free(f->alphas);
  mem_free(f->raw_frames);
  *f = AnimFrameArrays{};
}

ErrorCode anim_frame_arrays_realize(AnimFrameArrays* f, int count, int width, int height, uint32_t colour,
                                    AnimReader* reader)
{
  for (int i = 0; i < count; i++) {
    // Frames already converted are skipped, so a run that stopped at an error can be repeated and
    // takes up the rest.
    if (!f->raw_frames[i] || f->bitmaps[i]) continue;
    BitmapHandle *bitmap = nullptr, *mask = nullptr;
    if (ErrorCode code = anim_frame_from_pixels(f->raw_frames[i], width, height, colour, &bitmap, &mask)) return code;
    f->bitmaps[i] = bitmap;
    f->masks[i] = mask;
    anim_reader_free_frame(reader, f->raw_frames[i]);
    // Cleared at once, or freeing the arrays later would release the same pixels again.
    f->raw_frames[i] = nullptr;
  }
  return ERR_NONE;
}

// Works in two passes: all frames are scaled into temporaries, and only then swapped in. If frame
// 7 of 10 fails, all ten keep their old size. The size fields of a record are not touched here.
ErrorCode anim_frame_arrays_scale(const AnimFrameArrays& f, int count, int width, int height, int new_width,
                                  int new_height, int smooth)
{
  std::vector<OwnedTriple> scaled(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) {
    // Raw frames cannot be scaled; they have to be realized first.
    if (!f.bitmaps[i]) return ERR_LOADFRAME;
    OwnedTriple& t = scaled[static_cast<size_t>(i)];
    if (ErrorCode code = bitmap_resize(f.bitmaps[i], f.masks[i], f.alphas[i], 0, 0, nullptr, width, height, new_width,
                                       new_height, smooth, 0, &t.bitmap, &t.mask, &t.alpha))
      return code;
  }
  for (int i = 0; i < count; i++) {
    OwnedTriple& t = scaled[static_cast<size_t>(i)];
    // After the swap the temporaries hold the old planes, which are released with the vector.
    std::swap(f.bitmaps[i], t.bitmap);
    std::swap(f.masks[i], t.mask);
    std::swap(f.alphas[i], t.alpha);
  }
  return ERR_NONE;
}

// On success the record takes over the four arrays. The only failure comes before that, so the
// caller still owns them then. Delays, reader and path are left for the caller to fill in.
ErrorCode anim_add_record(ObjectRef* ref, int width, int height, uint32_t** raw_frames, BitmapHandle** bitmaps,
                          BitmapHandle** masks, BitmapHandle** alphas, int frame_count, uint32_t transparent_color,
                          int load_alpha, int from_disk, int deinterlace, AnimRecord** out)
{
  auto* a = static_cast<AnimRecord*>(mem_alloc(sizeof(AnimRecord), 1));
  if (!a) return ERR_MEM;
  if (is_automatic_request(*ref)) *ref = ObjectRef{0, a};
  a->header.type = OBJ_ANIM;
  a->header.ref = *ref;
  a->width = a->source_width = width;
  a->height = a->source_height = height;
  a->frame_count = frame_count;
  a->from_disk = from_disk ? 1 : 0;
  a->transparent_color = transparent_color;
  a->load_alpha = load_alpha ? 1 : 0;
  a->raw_frames = raw_frames;
  a->bitmaps = bitmaps;
  a->masks = masks;
  a->alphas = alphas;
  a->deinterlace = static_cast<uint32_t>(deinterlace);
  object_list_append(&anim_list, &a->header);
  if (out) *out = a;
  return ERR_NONE;
}

// True while drawing is directed into this anim: the output is a selection, its current background
// picture is the one made for that selection, and that picture stands in for an anim with this
// reference.
bool anim_is_drawing_target(ObjectRef ref)
{
  const OutputState* o = output_current();
  const BgPicRecord* p = o->current_bgpic;
  return output_kind_is_selection(o->device.kind) && p && p == o->select_bgpic && p->proxy_kind == OBJ_ANIM &&
         object_ref_equal(p->header.ref, ref);
}

ErrorCode find_anim(VmState* s, ObjectRef ref, AnimRecord** out, int flags)
{
  for (AnimRecord* a = anim_first(); a; a = anim_next(a)) {
    if (!object_ref_equal(a->header.ref, ref)) continue;
    if (!(flags & LOOKUP_ORPHANS) && a->freed) continue;
    // An anim in use can be read but not changed.
    if ((flags & LOOKUP_MODIFY) && a->use_count) return ERR_LOCKEDOBJ;
    // Layers that show the anim may need its present look, so a copy can be made for them before
    // the change. The caller gets the original; copy stays null when none was made.
    if ((flags & LOOKUP_MODIFY) && !(flags & LOOKUP_NO_COPY)) {
      void* copy = nullptr;
      ErrorCode code = layers_copy_on_write(s, OBJ_ANIM, ref, anim_copy_for_layers, a, &copy);
      if (code) return code;
      // The copy belongs to the layers alone, so it is marked like an orphan and purge_freed_anims
      // removes it when the last of them is gone.
      if (copy) static_cast<AnimRecord*>(copy)->freed = 1;
    }
    *out = a;
    return ERR_NONE;
  }
  return object_not_found(ref, ERR_FINDANIM);
}

ErrorCode anim_find_modify(VmState* s, ObjectRef ref, AnimRecord** out)
{
  if (anim_is_drawing_target(ref)) return ERR_MODIFYAANIM;
  return find_anim(s, ref, out, LOOKUP_MODIFY);
}

ErrorCode anim_copy(VmState* s, const AnimRecord* a, ObjectRef* ref, AnimRecord** out)
{
  const size_t n = static_cast<size_t>(a->frame_count);
  auto* delays = static_cast<int32_t*>(mem_alloc(n * sizeof(int32_t), 0));
  if (!delays) return ERR_MEM;
  std::memcpy(delays, a->delays, n * sizeof(int32_t));
  AnimFrameArrays f;
  // A disk anim gets no frame arrays, since its copy decodes through its own reader.
  if (!a->from_disk && !anim_frame_arrays_new(a->frame_count, &f)) {
    mem_free(delays);
    return ERR_MEM;
  }
  ErrorCode code = a->from_disk ? ERR_NONE : copy_frames(a, &f);
  // Worked on locally, so that *ref changes only when the whole copy has succeeded.
  ObjectRef made = *ref;
  AnimRecord* c = nullptr;
  if (!code)
    code = anim_add_record(&made, a->width, a->height, f.raw_frames, f.bitmaps, f.masks, f.alphas, a->frame_count,
                           a->transparent_color, static_cast<int>(a->load_alpha), static_cast<int>(a->from_disk),
                           static_cast<int>(a->deinterlace), &c);
  // Up to here nothing belongs to a record, so the parts are freed singly; after this, freeing the
  // record covers them all.
  if (code) {
    anim_frame_arrays_free(&f, a->frame_count, nullptr);
    mem_free(delays);
    return code;
  }
  c->delays = delays;
  // anim_add_record set the source size to the shown size, which is wrong for a scaled anim:
  // 320x240 shown may stand for 640x480 in the file.
  c->source_width = a->source_width;
  c->source_height = a->source_height;
  c->smooth = a->smooth;
  c->loader = a->loader;
  c->load_transparency = a->load_transparency;
  if (a->from_disk) code = reopen(a, c);
  if (!code && s) code = objdata_copy(s, a->header.data, &c->header.data);
  if (code) {
    anim_free_record(s, c);
    return code;
  }
  *ref = made;
  if (out) *out = c;
  return ERR_NONE;
}

// Adapts anim_copy to the callback type find_anim passes on. *copy is written only on success, and
// the automatic reference becomes the copy's own address.
ErrorCode anim_copy_for_layers(VmState* s, void* record, void** copy)
{
  ObjectRef ref = automatic_ref();
  AnimRecord* c = nullptr;
  ErrorCode code = anim_copy(s, static_cast<const AnimRecord*>(record), &ref, &c);
  if (!code) *copy = c;
  return code;
}

void anim_free_record(VmState* s, AnimRecord* a)
{
  object_list_unlink(&anim_list, &a->header);
  record_free(s, a);
}

// With report 0 a missing anim counts as success; a locked one or the current drawing target is
// refused either way.
ErrorCode anim_free(VmState* s, ObjectRef ref, int report)
{
  if (anim_is_drawing_target(ref)) return ERR_MODIFYAANIM;
  AnimRecord* a = find_live(ref);
  if (!a) return report ? object_not_found(ref, ERR_FINDANIM) : ERR_NONE;
  if (a->use_count) return ERR_LOCKEDOBJ;
  // A true result keeps the record alive as an orphan for the layers; otherwise it goes at once.
  if (retarget_layers_of(OBJ_ANIM, ref, a))
    orphan(a);
  else
    anim_free_record(s, a);
  return ERR_NONE;
}

void purge_freed_anims(VmState* s)
{
  AnimRecord* a = anim_first();
  while (a) {
    // Read first, as the record may be freed in this round.
    AnimRecord* next = anim_next(a);
    if (a->freed && !find_layer_using(OBJ_ANIM, a->header.ref, nullptr, nullptr, nullptr)) anim_free_record(s, a);
    a = next;
  }
}

ErrorCode anims_realize()
{
  for (AnimRecord* a = anim_first(); a; a = anim_next(a)) {
    if (a->from_disk || !a->raw_frames) continue;
    // A view of the record's own arrays, so the converted frames land in the record directly.
    AnimFrameArrays f{a->bitmaps, a->masks, a->alphas, a->raw_frames};
    if (ErrorCode code = anim_frame_arrays_realize(&f, a->frame_count, a->source_width, a->source_height,
                                                   a->transparent_color, a->reader))
      return code;
    // Closed only after all raw frames went back through it; on an error it stays open for those
    // that remain.
    anim_reader_close(a->reader);
    a->reader = nullptr;
  }
  return ERR_NONE;
}

void anim_shutdown(VmState* s)
{
  // Streams go first, so their files are closed before any anim is freed.
  anim_streams_finish_all();
  while (anim_list) {
    auto* a = reinterpret_cast<AnimRecord*>(anim_list);
    // The head moves on before the record that holds next is freed. Locks and layers are not
    // consulted here.
    anim_list = a->header.next;
    record_free(s, a);
  }
}
