// Resources a module carries: dialog templates and bitmaps, found by id through the host's
// current resource handle. Texts are Latin-1; positions are in dialog units.
#pragma once

#include <cstddef>
#include <cstdint>

// Window styles of templates and controls.
constexpr std::uint32_t WS_POPUP = 0x80000000;
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t WS_DISABLED = 0x08000000;
constexpr std::uint32_t WS_CAPTION = 0x00C00000;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_VSCROLL = 0x00200000;
constexpr std::uint32_t WS_HSCROLL = 0x00100000;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_GROUP = 0x00020000;
constexpr std::uint32_t WS_TABSTOP = 0x00010000;
constexpr std::uint32_t DS_MODALFRAME = 0x80;
constexpr std::uint32_t DS_SETFONT = 0x40;
constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x80;

constexpr std::uint32_t BS_PUSHBUTTON = 0x0;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr std::uint32_t BS_GROUPBOX = 0x7;
constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr std::uint32_t SS_LEFT = 0x0;
constexpr std::uint32_t SS_BITMAP = 0xE;
constexpr std::uint32_t SS_NOTIFY = 0x100;
constexpr std::uint32_t LBS_NOTIFY = 0x1;
constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 0x100;
constexpr std::uint32_t LBS_NOSEL = 0x4000;
constexpr std::uint32_t LVS_REPORT = 0x1;
constexpr std::uint32_t LVS_SINGLESEL = 0x4;
constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x8;
constexpr std::uint32_t LVS_EDITLABELS = 0x200;
constexpr std::uint32_t LVS_AUTOARRANGE = 0x100;
constexpr std::uint32_t LVS_ALIGNLEFT = 0x800;
constexpr std::uint32_t LVS_NOSORTHEADER = 0x8000;

enum class ControlClass : std::uint8_t { Button, Static, ListBox, ListView };

struct ControlTemplate {
  int id;              // -1 for controls without an id
  ControlClass kind;
  const char* caption; // text, or null
  int x, y, width, height;
  std::uint32_t style; // class style bits | window style bits
  int bitmapId;        // SS_BITMAP pictures: the bitmap resource shown, else 0
};

struct DialogTemplate {
  int id;
  const char* caption;
  int width, height;
  const char* font;
  int pointSize;
  std::uint32_t style;
  std::uint32_t exStyle;
  const ControlTemplate* controls;
  std::size_t controlCount;
};

struct BitmapResource {
  int id;
  const unsigned char* data; // a whole BMP file
  std::size_t size;
};

struct ResourceTable {
  const DialogTemplate* dialogs;
  std::size_t dialogCount;
  const BitmapResource* bitmaps;
  std::size_t bitmapCount;
};
