#include "platform/ui/Keys.h"

#include <QKeyEvent>

namespace ui::detail {

namespace {

struct Pair {
    int qt;
    int vk;
};

const Pair pairs[] = {
    {Qt::Key_Backspace, vk::Back},  {Qt::Key_Tab, vk::Tab},       {Qt::Key_Backtab, vk::Tab},
    {Qt::Key_Return, vk::Return},   {Qt::Key_Enter, vk::Return},  {Qt::Key_Shift, vk::Shift},
    {Qt::Key_Control, vk::Control}, {Qt::Key_Alt, vk::Menu},      {Qt::Key_Escape, vk::Escape},
    {Qt::Key_Space, vk::Space},     {Qt::Key_PageUp, vk::Prior},  {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End},         {Qt::Key_Home, vk::Home},     {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},           {Qt::Key_Right, vk::Right},   {Qt::Key_Down, vk::Down},
    {Qt::Key_Insert, vk::Insert},   {Qt::Key_Delete, vk::Delete},
};

// A punctuation character and the key that types it; shifted digits are their digit's key.
const Pair punctuation[] = {
    {';', 0xBA},  {':', 0xBA}, {'=', 0xBB}, {'+', 0xBB}, {',', 0xBC},  {'<', 0xBC}, {'-', 0xBD}, {'_', 0xBD},
    {'.', 0xBE},  {'>', 0xBE}, {'/', 0xBF}, {'?', 0xBF}, {'`', 0xC0},  {'~', 0xC0}, {'[', 0xDB}, {'{', 0xDB},
    {'\\', 0xDC}, {'|', 0xDC}, {']', 0xDD}, {'}', 0xDD}, {'\'', 0xDE}, {'"', 0xDE}, {'!', '1'},  {'@', '2'},
    {'#', '3'},   {'$', '4'},  {'%', '5'},  {'^', '6'},  {'&', '7'},   {'*', '8'},  {'(', '9'},  {')', '0'},
};

} // namespace

int virtualKeyOf(const QKeyEvent* event) {
    const int k = event->key();
    for (const auto& p : pairs)
        if (p.qt == k) return p.vk;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return vk::F1 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    // Punctuation keys get the platform's keyboard codes (US layout), never their character's code:
    // "-" and "." have the codes of Insert and Delete, "(" that of Down, and typing them would fire
    // those keys' shortcuts and steps.
    if (event->modifiers() & Qt::KeypadModifier) {
        switch (k) {
        case '*':
            return 0x6A;
        case '+':
            return 0x6B;
        case '-':
            return 0x6D;
        case '.':
        case ',':
            return 0x6E;
        case '/':
            return 0x6F;
        default:
            break;
        }
    }
    for (const auto& p : punctuation)
        if (p.qt == k) return p.vk;
    return 0;
}

ShiftState shiftOf(const QKeyEvent* event) {
    ShiftState s = 0;
    const auto m = event->modifiers();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    return s;
}

char32_t characterOf(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0;
    default:
        break;
    }
    if ((event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier) &&
        event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return static_cast<char32_t>(event->key() - Qt::Key_A + 1);
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return 0;
    const QString t = event->text();
    if (t.isEmpty()) return 0;
    const char32_t c = t.toUcs4().value(0);
    return c >= 32 ? c : 0;
}

int qtKeyOf(int virtualKey) {
    for (const auto& p : pairs)
        if (p.vk == virtualKey) return p.qt;
    if (virtualKey >= vk::F1 && virtualKey <= vk::F12) return Qt::Key_F1 + (virtualKey - vk::F1);
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) return virtualKey;
    return 0;
}

} // namespace ui::detail
