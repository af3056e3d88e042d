// What the layer-core tests share: a real display (no window) over the
// picture store, with the layer system installed, whose compose_rect and
// display adapter record what is composed and presented; brushes of one
// colour or with a plane; a layer of a brush added as the blit engine adds
// one. Header-only.
#pragma once

#include <optional>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/args/command_args.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_data.h"
#include "core/vm/vm.h"
#include "display/display_adapter_ops.h"
#include "support/test_display_adapter.h"
#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/brush_store.h"
#include "layers/compositor.h"
#include "layers/dirty_rects.h"
#include "layers/layer_list.h"
#include "layers/layer_system.h"
#include "layers/layer_use.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "platform/loop.h"
#include "platform/window.h"

namespace layer_test {

// Log of compositions and presents in the order they happen. Being inline, it is one vector for
// all translation units, so it outlives a test and SetUp empties it through clear().
inline std::vector<std::string> g_calls;
inline std::vector<const void*> g_presented_from;  // the stores presented

inline std::string rect(int x, int y, int w, int h)
{
  return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
}

// Set by SetUp after the layer system has filled in the client, and called through by
// record_compose, which therefore must not run before that.
inline ErrorCode (*g_real_compose)(VmState*, DisplayRecord*, int, int, int, int, int) = nullptr;

// Logs the area before forwarding, so a present caused by the composition lands after its entry.
// An area of 4 by 4 at (10, 20) in mode 0 reads "compose 0 10,20 4x4".
inline ErrorCode record_compose(VmState* s, DisplayRecord* d, int x, int y, int w, int h, int mode)
{
  g_calls.push_back("compose " + std::to_string(mode) + " " + rect(x, y, w, h));
  return g_real_compose(s, d, x, y, w, h, mode);
}

inline int adapter_blit(void* src, void*, AdapterBlit* b, uint32_t, void*)
{
  g_calls.push_back("present " + rect(b->dst_x, b->dst_y, b->width, b->height));
  g_presented_from.push_back(src);
  return 0;
}

// Ignores the requested reference and fill style and gives every picture the plain colour
// 0x102030, which the tests read back as the background wherever no layer is shown.
inline ErrorCode create_picture(VmState*, ObjectRef, int w, int h, const FillStyle*, int, BgPicRecord** out)
{
  ObjectRef ref{0, reinterpret_cast<void*>(1)};
  return bgpic_create_plain(&ref, w, h, 0x102030, out);
}
inline ErrorCode alloc_buffers(VmState*, DisplayRecord* d) { return display_alloc_backbuffers(d, d->output.bgpic); }

class LayerTest : public ::testing::Test {
 protected:
  // The order matters: the virtual machine, store and client entries must exist before
  // display_create, which takes its picture and buffers through those entries.
  void SetUp() override
  {
    ASSERT_EQ(platform_init(), ERR_NONE);
    window_layer_install();
    vm_ = vm_open();
    ASSERT_NE(vm_, nullptr);
    bgpic_store_register();
    DisplayClient& c = display_client();
    saved_ = c;
    // Starts from an empty client so that no entry of an earlier user stays active; saved_ brings
    // the old one back in TearDown.
    c = DisplayClient{};
    c.bgpic_create = create_picture;
    c.bgpic_free = bgpic_release_owned;
    c.bgpics_free_all = bgpic_free_all;
    c.bgpic_free_orphans = bgpic_free_orphans;
    c.buffers_alloc = alloc_buffers;
    layer_system_install(&c);
    // Must come after layer_system_install, which supplies compose_rect, and before the next line
    // replaces it; otherwise record_compose would forward to null or to itself.
    g_real_compose = c.compose_rect;
    c.compose_rect = record_compose;
    DisplayAdapterOps ops{};
    ops.BltBitMap = adapter_blit;
    adapter_.emplace(vm_, ops, ADAPTER_SCALES);
    ASSERT_EQ(display_create(vm_, ObjectRef{1, nullptr}, 0, &d_), ERR_NONE);
    // There is no window to open the display, so the state is set by hand.
    d_->ev.window_state = DISPSTATE_OPEN;
    display_set_current(d_);
    d_->output.layers_on = 1;
    p_ = d_->output.bgpic;
    // Drops what creating the display logged, so a test starts with an empty record.
    clear();
  }
  // Undoes SetUp with the users going before what they use: the displays with their layers, then
  // the brushes, then the hooks, and the virtual machine last because the freeing calls take it.
  void TearDown() override
  {
    adapter_.reset();
    display_free_all(vm_);
    brush_free_all(vm_);
    display_client() = saved_;
    layer_use_install(nullptr);
    bgpic_set_layer_release(nullptr);
    set_layer_count_query(nullptr);
    set_layer_name_lookup(nullptr);
    dirty_rects_set_capacity_limit(0);
    vm_close(vm_);
    platform_shutdown();
  }
  void clear()
  {
    g_calls.clear();
    g_presented_from.clear();
  }

  // A brush of one colour (0xRRGGBB), with a mask or an alpha plane (30).
  BrushRecord* brush(int id, int w, int h, uint32_t colour, int plane = 0)
  {
    ObjectRef ref{id, nullptr};
    BrushCreateOptions o;
    o.colour = colour;
    // The plane argument picks at most one of the two: 0 gives neither, OBJ_MASK a mask and
    // OBJ_ALPHACHANNEL an alpha plane.
    o.mask = plane == OBJ_MASK;
    o.alpha = plane == OBJ_ALPHACHANNEL;
    BrushRecord* b = nullptr;
    EXPECT_EQ(brush_create(vm_, &ref, w, h, o, &b), ERR_NONE);
    return b;
  }
  // The brush as a layer at (x, y), as the blit engine adds one.
  pmLayer* show(const BrushRecord* b, int x, int y, const ObjectAttributes* a = nullptr, int insert = -1,
                int options = LAYER_DISPLAY_SCALE)
  {
    pmLayer* l = nullptr;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed add the caller can get null.
    EXPECT_EQ(add_bitmap_layer(vm_, OBJ_BRUSH, b->header.ref, 0, 0, x, y, b->width, b->height, nullptr, a, nullptr,
                               nullptr, nullptr, insert, options, &l),
              ERR_NONE);
    return l;
  }
  static ObjectAttributes attrs()
  {
    ObjectAttributes a;
    copy_default_attrs(&a);
    return a;
  }
  // Composes the whole picture into the work buffer.
  void compose_all() { layers_compose_rect(vm_, d_, p_, d_->work_buffer, 0, 0, p_->cur_width, p_->cur_height, 0); }
  // Masks off the top byte, so comparisons see 0xRRGGBB and ignore alpha.
  static uint32_t pixel(const BitmapHandle* b, int x, int y) { return bitmap_read_pixel(b, x, y, 0) & 0xFFFFFF; }
  uint32_t shown(int x, int y) const { return pixel(d_->work_buffer, x, y); }
  // Lists the layers from back-most to front-most, so index 0 is position 1.
  std::vector<pmLayer*> order() const
  {
    std::vector<pmLayer*> out;
    for (pmLayer* l = layer_first(p_); l; l = layer_next(l)) out.push_back(l);
    return out;
  }

  VmState* vm_ = nullptr;
  DisplayClient saved_{};
  // Optional because it needs vm_, which exists from SetUp on, and has to go before the displays
  // do.
  std::optional<pm_test::ScopedDisplayAdapter> adapter_;
  DisplayRecord* d_ = nullptr;
  BgPicRecord* p_ = nullptr;
};

}  // namespace layer_test
