#pragma once
// The dialogs service: message dialogs and message boxes, the input box, save and open file
// dialogs, shell open, the clipboard and the beep. The system's code reaches them only through
// dialogs(), so tests put a ScriptedDialogs in its place. Titles and button texts are the
// platform's, in the main dispatcher's language (Portuguese, Spanish or English).
#include "platform/ui/Object.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;

namespace ui {

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message dialog, in the order the dialog shows them.
enum MsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
using MsgDlgButtons = unsigned;
inline constexpr MsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr MsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr MsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// Message box flags, with the platform's values.
inline constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                          MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONHAND = 0x10,
                          MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30,
                          MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40, MB_DEFBUTTON1 = 0x000,
                          MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
// Message box answers (the same numbers as the modal results).
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

enum class DialogIcon { None, Warning, Error, Information, Question };
// Which call showed a message.
enum class DialogSource { MessageDlg, MessageBox, ShowMessage };

// One message as it is shown.
struct Message {
    DialogSource source = DialogSource::MessageDlg;
    MsgDlgType kind = MsgDlgType::Custom; // a message box's kind follows its icon
    DialogIcon icon = DialogIcon::None;
    std::string caption;
    std::string text;
    MsgDlgButtons buttons = mbOK;
    MsgDlgBtn defaultButton = mbOK;
    // The buttons as shown, in order, and their texts ("&Sim", "&Não").
    std::vector<MsgDlgBtn> order;
    std::vector<std::string> buttonTexts;
};

struct InputRequest {
    std::string caption;
    std::string prompt;
    std::string value; // the text the box starts with
};

struct FileRequest {
    bool save = false;
    std::string title;
    // The platform's filter: "Description|*.ext|Description|*.a;*.b".
    std::string filter;
    std::string defaultExt; // without the dot
    std::string fileName;
    std::string initialDir;
    bool overwritePrompt = false;
};

// The print dialog: printer, pages, copies.
struct PrintRequest {
    std::string documentName;
    // The clerk may choose a range of pages; lastPage, when known, is the highest one.
    bool allowPages = false;
    int lastPage = 0;
    bool allowPrintToFile = false;
    // The printer the dialog sets up for the caller to print on; null when only the answer counts.
    QPrinter* printer = nullptr;
};

// The answer (modal result) of a button.
int resultOf(MsgDlgBtn button);
// The button's text in the main dispatcher's language.
std::string buttonText(MsgDlgBtn button);
// Buttons of a set, in the order shown.
std::vector<MsgDlgBtn> buttonsOf(MsgDlgButtons buttons);
// The title of a message dialog of that type ("Advertência" ...); the application's title for Custom.
std::string captionOf(MsgDlgType type);

class Dialogs {
public:
    virtual ~Dialogs();

    // The platform's MessageDlg: the type's title and icon, the buttons given; returns the modal
    // result of the button pressed (mrCancel when the dialog is closed otherwise).
    int MessageDlg(std::string_view text, MsgDlgType type, MsgDlgButtons buttons, int helpContext = 0);
    int MessageDlg(std::string_view text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgBtn defaultButton);
    // The same with a caption of its own.
    int MessageDlg(std::string_view caption, std::string_view text, MsgDlgType type, MsgDlgButtons buttons);
    // The platform's MessageBox (Application.MessageBox): caption, MB_ buttons, icon and default
    // button; returns IDOK, IDYES, ...
    int MessageBox(std::string_view text, std::string_view caption, unsigned flags = MB_OK);
    // The text alone, the application's title as caption, OK.
    void ShowMessage(std::string_view text);

    // The input box: false (and the value unchanged) when cancelled.
    bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value);
    // The typed text, or the default when cancelled.
    std::string InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultValue);

    // The chosen path, or nothing when cancelled.
    std::optional<std::string> SaveFile(const FileRequest& request);
    std::optional<std::string> OpenFile(const FileRequest& request);
    // True when the clerk confirmed the print dialog (the request's printer then set up).
    bool Print(const PrintRequest& request);

    // Opens a file or an address with the program the desktop has for it.
    void ShellOpen(std::string_view target);
    void SetClipboardText(std::string_view text);
    std::string ClipboardText();
    void Beep();

protected:
    // What an implementation does for each request.
    virtual int show(const Message& message) = 0;
    virtual std::optional<std::string> input(const InputRequest& request) = 0;
    virtual std::optional<std::string> chooseFile(const FileRequest& request) = 0;
    virtual bool choosePrinter(const PrintRequest& request) = 0;
    virtual void shellOpen(const std::string& target) = 0;
    virtual void setClipboard(const std::string& text) = 0;
    virtual std::string clipboard() = 0;
    virtual void beep() = 0;
};

// The real dialogs, over Qt.
class QtDialogs : public Dialogs {
protected:
    int show(const Message& message) override;
    std::optional<std::string> input(const InputRequest& request) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    bool choosePrinter(const PrintRequest& request) override;
    void shellOpen(const std::string& target) override;
    void setClipboard(const std::string& text) override;
    std::string clipboard() override;
    void beep() override;
};

// The service in use (the Qt one unless another was installed).
Dialogs& dialogs();
// Puts a service in place (null: the Qt one again); returns the one that was in place.
Dialogs* setDialogs(Dialogs* service);

// The file dialog components of a form (TSaveDialog, TOpenDialog), through the service.
class FileDialog : public Component {
public:
    FileDialog(Component* owner, std::string name, bool save);
    std::string ClassName() const override { return save_ ? "TSaveDialog" : "TOpenDialog"; }

    std::string FileName;
    std::string Filter;
    std::string DefaultExt;
    std::string InitialDir;
    std::string Title;
    bool OverwritePrompt = false;

    // Shows the dialog; true (and FileName set) when a file was chosen.
    bool Execute();

private:
    bool save_;
};

class SaveDialog : public FileDialog {
public:
    SaveDialog(Component* owner, std::string name) : FileDialog(owner, std::move(name), true) {}
};

class OpenDialog : public FileDialog {
public:
    OpenDialog(Component* owner, std::string name) : FileDialog(owner, std::move(name), false) {}
};

// The print dialog component of a form (TPrintDialog), through the service.
class PrintDialog : public Component {
public:
    PrintDialog(Component* owner, std::string name) : Component(owner, std::move(name)) {}
    std::string ClassName() const override { return "TPrintDialog"; }

    // Allows choosing a page range.
    bool AllowPages = false;

    // True when the clerk confirmed the dialog.
    bool Execute();
};

} // namespace ui
