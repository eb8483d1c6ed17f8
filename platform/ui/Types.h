#pragma once
// The small value types of the window platform the system's forms are written against: modal
// results, close actions, colours, alignment, keys and cursors, with the platform's own numbers.
#include <cstdint>
#include <string>

namespace ui {

// Modal results (also the answers of message dialogs and message boxes: IDYES is 6 as mrYes is).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
};

// What a form does after its close event.
enum class CloseAction { None, Hide, Free, Minimize };

enum class FormPosition { Designed, Default, ScreenCenter, DesktopCenter, MainFormCenter, OwnerFormCenter };
enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
enum BorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
enum class WindowState { Normal, Minimized, Maximized };

// Colours as the platform numbers them: 0x00BBGGRR, or a system colour (high byte 0xFF).
using Color = std::int32_t;
inline constexpr Color clSystemColor = static_cast<Color>(0xFF000000u);
inline constexpr Color clScrollBar = clSystemColor | 0;
inline constexpr Color clBackground = clSystemColor | 1;
inline constexpr Color clMenu = clSystemColor | 4;
inline constexpr Color clWindow = clSystemColor | 5;
inline constexpr Color clWindowFrame = clSystemColor | 6;
inline constexpr Color clWindowText = clSystemColor | 8;
inline constexpr Color clInactiveBorder = clSystemColor | 11;
inline constexpr Color clHighlight = clSystemColor | 13;
inline constexpr Color clHighlightText = clSystemColor | 14;
inline constexpr Color clBtnFace = clSystemColor | 15;
inline constexpr Color clBtnShadow = clSystemColor | 16;
inline constexpr Color clGrayText = clSystemColor | 17;
inline constexpr Color clInfoBk = clSystemColor | 24;
inline constexpr Color clBlack = 0x000000;
inline constexpr Color clMaroon = 0x000080;
inline constexpr Color clGreen = 0x008000;
inline constexpr Color clOlive = 0x008080;
inline constexpr Color clNavy = 0x800000;
inline constexpr Color clPurple = 0x800080;
inline constexpr Color clTeal = 0x808000;
inline constexpr Color clGray = 0x808080;
inline constexpr Color clSilver = 0xC0C0C0;
inline constexpr Color clRed = 0x0000FF;
inline constexpr Color clLime = 0x00FF00;
inline constexpr Color clYellow = 0x00FFFF;
inline constexpr Color clBlue = 0xFF0000;
inline constexpr Color clFuchsia = 0xFF00FF;
inline constexpr Color clAqua = 0xFFFF00;
inline constexpr Color clWhite = 0xFFFFFF;
inline constexpr Color clMoneyGreen = 0xC0DCC0;
inline constexpr Color clSkyBlue = 0xF0CAA6;
inline constexpr Color clCream = 0xF0FBFF;
inline constexpr Color clNone = 0x1FFFFFFF;
inline constexpr Color clDefault = 0x20000000;
// An RGB colour in the platform's numbering.
constexpr Color rgb(int r, int g, int b) {
    return static_cast<Color>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}

// How a control places itself in its parent.
enum class Align { None, Top, Bottom, Left, Right, Client };
enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using Anchors = unsigned;
// Horizontal alignment of a text.
enum class Alignment { Left, Right, Center };

enum class Cursor { Default, Arrow, HourGlass, SQLWait, IBeam, Cross, HandPoint, No, AppStart, Wait = HourGlass };

// Key codes of key-down events: the platform's virtual keys.
namespace vk {
inline constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27, Space = 32,
                     Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45,
                     Delete = 46, F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119,
                     F9 = 120, F10 = 121, F11 = 122, F12 = 123;
} // namespace vk

enum Shift : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using ShiftState = unsigned;

// A font as the forms name it; families of the Windows workstation are shown with the closest
// font of this machine.
struct Font {
    std::string name = "MS Sans Serif";
    int size = 8; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Color color = clWindowText;
};

} // namespace ui
