// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/SkinLayout.h"

#include <array>
#include <variant>

#include "skin/SkinBitmapSet.h"
#include "skin/SkinWidgets.h"

namespace {

using Slot = TBitmap SkinBitmapSet::*;
// Names a widget's owning pointer inside SkinWidgets without needing an instance. The variant
// below lets rows for five widget classes share one constexpr array.
template <class W>
using Field = std::unique_ptr<W> SkinWidgets::*;
using AnyField =
    std::variant<Field<TArea>, Field<TAreaX>, Field<TText>, Field<TNumber>, Field<TSlideArea>>;

// A cell setter of one of the three classes that have cells.
template <class W>
using Setter = void (W::*)(TRect);
using AnySetter = std::variant<Setter<TArea>, Setter<TAreaX>, Setter<TSlideArea>>;

// The setter must belong to the same class as the row's field, because Build passes over a step
// whose setter is of another class without reporting it.
struct CellStep {
  AnySetter setter;
  TRect cell;
};

// One widget of a layout: where it goes, what it reads, the cells in the order they are set,
// whether it is a knob and the fixed text it is created with.
struct WidgetRow {
  AnyField field;
  // Build turns this into the address of a bitmap in the set, so the SkinBitmapSet must outlive
  // the widgets made from it.
  Slot slot;
  TRect dest;
  std::array<CellStep, 4> cells;
  // Counts the used entries at the front of cells. The rest hold null setters, which Build must
  // not call, so this number has to change together with the list.
  int cellCount;
  // Read only for TSlideArea rows.
  bool knob = false;
  // Read only for TText and TNumber rows; null means that no text is set at creation.
  const char* text = nullptr;
};

using W = SkinWidgets;
using B = SkinBitmapSet;

constexpr WidgetRow Area(Field<TArea> f, Slot s, TRect dest, TRect normal, TRect pressed) {
  return {f, s, dest, {{{&TArea::SetNormalCell, normal}, {&TArea::SetPressedCell, pressed}}}, 2};
}
constexpr WidgetRow AreaX(Field<TAreaX> f, Slot s, TRect dest, TRect off, TRect offPressed,
                          TRect on, TRect onPressed) {
  // The order is off, off pressed, on, on pressed. All four cells share one parameter type, so
  // swapped arguments would still compile.
  return {f,
          s,
          dest,
          {{{&TAreaX::SetOffCell, off},
            {&TAreaX::SetOffPressedCell, offPressed},
            {&TAreaX::SetOnCell, on},
            {&TAreaX::SetOnPressedCell, onPressed}}},
          4};
}

// Widgets both layouts share.
constexpr WidgetRow kClose =
    Area(&W::closeButton, &B::titlebar, {264, 4, 273, 13}, {18, 0, 27, 9}, {18, 9, 27, 18});
// The pressed cell lies to the right of the normal one here, not below it as for close and
// minimize.
constexpr WidgetRow kShade =
    Area(&W::shadeButton, &B::titlebar, {254, 4, 263, 13}, {0, 18, 9, 27}, {9, 18, 18, 27});
constexpr WidgetRow kMinimize =
    Area(&W::minimizeButton, &B::titlebar, {244, 4, 253, 13}, {9, 0, 18, 9}, {9, 9, 18, 18});
// The five buttons from here to kNext advance by 23 pixels both in the window (16, 39, 62, 85,
// 108) and in the bitmap (0, 23, 46, 69, 92). Each is 22 wide, which leaves a one-pixel gap.
constexpr WidgetRow kPrev =
    Area(&W::prevButton, &B::cbuttons, {16, 88, 38, 106}, {0, 0, 22, 18}, {0, 18, 22, 36});
constexpr WidgetRow kPlay =
    Area(&W::playButton, &B::cbuttons, {39, 88, 61, 106}, {23, 0, 45, 18}, {23, 18, 45, 36});
constexpr WidgetRow kPause =
    Area(&W::pauseButton, &B::cbuttons, {62, 88, 84, 106}, {46, 0, 68, 18}, {46, 18, 68, 36});
constexpr WidgetRow kStop =
    Area(&W::stopButton, &B::cbuttons, {85, 88, 107, 106}, {69, 0, 91, 18}, {69, 18, 91, 36});
constexpr WidgetRow kNext =
    Area(&W::nextButton, &B::cbuttons, {108, 88, 130, 106}, {92, 0, 114, 18}, {92, 18, 114, 36});
constexpr WidgetRow kEject =
    Area(&W::ejectButton, &B::cbuttons, {136, 89, 158, 105}, {114, 0, 136, 16}, {114, 16, 136, 32});
// Normal is the lower row and pressed the upper one, the reverse of the push buttons; kMono and
// kTitleBar do the same.
constexpr WidgetRow kStereo =
    Area(&W::stereoIndicator, &B::monoster, {239, 41, 268, 53}, {0, 12, 29, 24}, {0, 0, 29, 12});
constexpr WidgetRow kMono =
    Area(&W::monoIndicator, &B::monoster, {212, 41, 239, 53}, {29, 12, 56, 24}, {29, 0, 56, 12});
constexpr WidgetRow kTitleBar =
    Area(&W::titleBar, &B::titlebar, {0, 0, 275, 14}, {27, 15, 302, 29}, {27, 0, 302, 14});
// The four states run from right to left in the bitmap, starting at x = 27 for off and ending at x
// = 0 for on pressed.
constexpr WidgetRow kPlayStatus =
    AreaX(&W::playStatusIndicator, &B::playpaus, {24, 28, 33, 37}, {27, 0, 36, 9}, {18, 0, 27, 9},
          {9, 0, 18, 9}, {0, 0, 9, 9});
constexpr WidgetRow kTrackTitle{&W::trackTitleText, &B::text, {112, 27, 264, 33}, {}, 0};
constexpr WidgetRow kMinutes{&W::minutesDisplay, &B::numbers, {48, 26, 66, 52}, {}, 0};
constexpr WidgetRow kSeconds{&W::secondsDisplay, &B::numbers, {78, 26, 96, 52}, {}, 0};
constexpr WidgetRow kKhz{&W::khzText, &B::text, {156, 43, 166, 49}, {}, 0, false, "44.1"};
constexpr WidgetRow kKbps{&W::kbpsText, &B::text, {111, 43, 126, 49}, {}, 0, false, "172"};

// The five that differ: built-in images.
constexpr WidgetRow kShuffleBuiltIn =
    AreaX(&W::shuffleButton, &B::shufrep, {160, 89, 182, 104}, {42, 0, 64, 15}, {42, 15, 64, 30},
          {42, 30, 64, 45}, {42, 45, 64, 60});
constexpr WidgetRow kRepeatBuiltIn =
    AreaX(&W::repeatButton, &B::shufrep, {184, 89, 206, 104}, {3, 0, 25, 15}, {3, 15, 25, 30},
          {3, 30, 25, 45}, {3, 45, 25, 60});
constexpr WidgetRow kPositionBuiltIn{&W::positionBar,
                                     &B::posbar,
                                     {16, 72, 181, 82},
                                     {{{&TSlideArea::SetBackgroundCell, {0, 0, 165, 9}},
                                       {&TSlideArea::SetSliderCell, {165, 0, 185, 9}},
                                       {&TSlideArea::SetSliderPressedCell, {185, 0, 204, 9}}}},
                                     3};
// The destination is the very rectangle that LoadBuiltInSkin cuts out of MAIN, so the image
// returns to where it came from. The slot's bitmap is 40 x 40, and all three cells cover it whole.
constexpr WidgetRow kVolumeBuiltIn{&W::volumeKnob,
                                   &B::volume,
                                   {227, 69, 267, 109},
                                   {{{&TSlideArea::SetBackgroundCell, {0, 0, 40, 40}},
                                     {&TSlideArea::SetSliderCell, {0, 0, 40, 40}},
                                     {&TSlideArea::SetSliderPressedCell, {0, 0, 40, 40}}}},
                                   3,
                                   true};
constexpr WidgetRow kPlayListBuiltIn =
    Area(&W::playListButton, &B::shufrep, {184, 71, 207, 83}, {23, 73, 46, 85}, {69, 73, 92, 85});

// The five that differ: a skin directory in the Winamp layout.
constexpr WidgetRow kShuffleSkin =
    AreaX(&W::shuffleButton, &B::shufrep, {164, 89, 210, 104}, {28, 0, 74, 15}, {28, 15, 74, 30},
          {28, 30, 74, 45}, {28, 45, 74, 60});
// Starts at x = 210, where the shuffle button ends. Right edges are exclusive, so the two touch
// without overlapping.
constexpr WidgetRow kRepeatSkin =
    AreaX(&W::repeatButton, &B::shufrep, {210, 89, 238, 104}, {0, 0, 28, 15}, {0, 15, 28, 30},
          {0, 30, 28, 45}, {0, 45, 28, 60});
constexpr WidgetRow kPositionSkin{&W::positionBar,
                                  &B::posbar,
                                  {16, 72, 264, 82},
                                  {{{&TSlideArea::SetSliderCell, {247, 0, 277, 9}},
                                    {&TSlideArea::SetSliderPressedCell, {277, 0, 307, 9}},
                                    {&TSlideArea::SetBackgroundCell, {0, 0, 247, 9}}}},
                                  3};
// The knob flag keeps its default of false, so this layout gets an ordinary slider despite the
// field's name. Its slider cells start at y = 422, far outside the 40 x 40 image that
// LoadBuiltInSkin leaves in this slot.
constexpr WidgetRow kVolumeSkin{&W::volumeKnob,
                                &B::volume,
                                {107, 57, 175, 69},
                                {{{&TSlideArea::SetSliderCell, {15, 422, 30, 433}},
                                  {&TSlideArea::SetSliderPressedCell, {0, 422, 15, 433}},
                                  {&TSlideArea::SetBackgroundCell, {0, 0, 68, 13}}}},
                                3};
// Reads the same cells as the built-in row; only the destination moves.
constexpr WidgetRow kPlayListSkin =
    Area(&W::playListButton, &B::shufrep, {242, 58, 265, 70}, {23, 73, 46, 85}, {69, 73, 92, 85});

// Creation order, the same for both layouts.
// clang-format off
constexpr std::array<WidgetRow, 23> kBuiltInLayout{
    kClose, kShade, kMinimize,
    kPrev, kPlay, kPause, kStop, kNext, kEject,
    kShuffleBuiltIn, kRepeatBuiltIn,
    kStereo, kMono,
    kTitleBar,
    kPlayStatus,
    kTrackTitle, kMinutes, kSeconds,
    kPositionBuiltIn, kVolumeBuiltIn,
    kPlayListBuiltIn,
    kKhz, kKbps};
// Five of the 23 rows differ from the built-in layout. Leaving a row out would still compile, but
// the last element would then hold null member pointers that Build would follow.
constexpr std::array<WidgetRow, 23> kSkinDirectoryLayout{
    kClose, kShade, kMinimize,
    kPrev, kPlay, kPause, kStop, kNext, kEject,
    kShuffleSkin, kRepeatSkin,
    kStereo, kMono,
    kTitleBar,
    kPlayStatus,
    kTrackTitle, kMinutes, kSeconds,
    kPositionSkin, kVolumeSkin,
    kPlayListSkin,
    kKhz, kKbps};
// clang-format on

void Build(const std::array<WidgetRow, 23>& rows, SkinWidgets& widgets, SkinBitmapSet& bitmaps,
           TCanvas* canvas, const std::function<void()>& syncToggles) {
  for (const WidgetRow& row : rows) {
    // The lambda is compiled once for each widget class, and the field's type selects the class to
    // create.
    std::visit(
        [&](auto field) {
          using Widget = typename std::remove_reference_t<decltype(widgets.*field)>::element_type;
          auto widget = std::make_unique<Widget>(row.dest, &(bitmaps.*row.slot));
          // The setter variant has no alternative for TText or TNumber, so std::get_if would not
          // compile for them; if constexpr removes the loop instead.
          if constexpr (!std::is_same_v<Widget, TText> && !std::is_same_v<Widget, TNumber>) {
            for (int i = 0; i < row.cellCount; ++i)
              if (auto* set = std::get_if<Setter<Widget>>(&row.cells[i].setter))
                ((*widget).*(*set))(row.cells[i].cell);
          }
          if constexpr (std::is_same_v<Widget, TSlideArea>) {
            if (row.knob) widget->SetKnobMode(true);
          }
          if constexpr (std::is_same_v<Widget, TText> || std::is_same_v<Widget, TNumber>) {
            if (row.text) widget->SetText(row.text, canvas);
          }
          // Stored only once it is fully set up. The assignment destroys the widget previously
          // held in this field, so raw pointers to the old one dangle from here on. If a later row
          // throws, the earlier fields keep their new widgets.
          widgets.*field = std::move(widget);
        },
        row.field);
  }
  // Runs after the last row so that the callback finds the complete new set and not a mixture of
  // old and new widgets. An empty function is skipped.
  if (syncToggles) syncToggles();
}

}  // namespace

// Suits the images left by LoadBuiltInSkin. Widgets from an earlier layout need not be released
// first, since Build replaces them one by one.
void SkinLayout::LayoutBuiltInSkin(SkinWidgets& w, SkinBitmapSet& bitmaps, TCanvas* canvas,
                                   const std::function<void()>& syncToggles) {
  Build(kBuiltInLayout, w, bitmaps, canvas, syncToggles);
}

// Fills the same fields as LayoutBuiltInSkin, so either layout can follow the other.
void SkinLayout::LayoutSkinDirectory(SkinWidgets& w, SkinBitmapSet& bitmaps, TCanvas* canvas,
                                     const std::function<void()>& syncToggles) {
  Build(kSkinDirectoryLayout, w, bitmaps, canvas, syncToggles);
}

void SkinLayout::ReleaseSkinWidgets(SkinWidgets& w) {
  // The built-in table serves for both layouts because they name the same 23 fields. Resetting an
  // empty pointer does nothing, so a second call is harmless.
  for (const WidgetRow& row : kBuiltInLayout)
    std::visit([&](auto field) { (w.*field).reset(); }, row.field);
}
