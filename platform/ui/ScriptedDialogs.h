#pragma once
// The dialogs double of the tests: it puts itself in place of the real dialogs while it lives,
// records every message shown (kind, caption, text, buttons), answers from a queue of expected
// dialogs in order, and reports a dialog that comes when none (or another) was expected. Set
// OnFailure to the test framework's failure (ADD_FAILURE) so that such a dialog fails the test;
// failures are kept in Failures() as well.
//
//     ui::ScriptedDialogs dialogs;
//     dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
//     dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
//     dialogs.expectError("Tabela de Preço não cadastrada ou está cancelada!");
#include "platform/ui/Dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Input, SaveFile, OpenFile, Print };

    // What the next dialog must be, and how it is answered. Unset parts are not checked.
    class Expectation {
    public:
        Expectation& kind(MsgDlgType k) {
            kind_ = k;
            return *this;
        }
        Expectation& caption(std::string c) {
            caption_ = std::move(c);
            return *this;
        }
        Expectation& text(std::string t) {
            text_ = std::move(t);
            return *this;
        }
        Expectation& buttons(MsgDlgButtons b) {
            buttons_ = b;
            return *this;
        }
        Expectation& source(DialogSource s) {
            source_ = s;
            return *this;
        }
        // The button pressed (mrYes, IDNO ...); by default the dialog's default button.
        Expectation& answer(int result) {
            answer_ = result;
            return *this;
        }
        // The text typed into an input box, the path chosen in a file dialog, or the PDF file a
        // confirmed print dialog prints into.
        Expectation& answer(std::string value) {
            value_ = std::move(value);
            return *this;
        }
        // The input box or file dialog is cancelled.
        Expectation& cancel() {
            cancelled_ = true;
            answer_ = mrCancel;
            return *this;
        }

    private:
        friend class ScriptedDialogs;
        Kind what_ = Kind::Message;
        std::optional<MsgDlgType> kind_;
        std::optional<std::string> caption_;
        std::optional<std::string> text_;
        std::optional<MsgDlgButtons> buttons_;
        std::optional<DialogSource> source_;
        std::optional<int> answer_;
        std::optional<std::string> value_;
        bool cancelled_ = false;
    };

    // One dialog as it came, with the answer given.
    struct Shown {
        Kind what = Kind::Message;
        Message message;    // for messages
        InputRequest input; // for input boxes
        FileRequest file;   // for file dialogs
        PrintRequest print; // for print dialogs
        int answer = mrNone;
        std::optional<std::string> value;
        bool expected = true;
    };

    ScriptedDialogs();
    // Reports the expectations still waiting, and puts the previous service back.
    ~ScriptedDialogs() override;

    // A message of any kind; the text is checked when given.
    Expectation& expect(MsgDlgType kind, std::string text = {});
    Expectation& expectError(std::string text) { return expect(MsgDlgType::Error, std::move(text)); }
    Expectation& expectWarning(std::string text) { return expect(MsgDlgType::Warning, std::move(text)); }
    Expectation& expectInformation(std::string text) { return expect(MsgDlgType::Information, std::move(text)); }
    Expectation& expectConfirmation(std::string text) { return expect(MsgDlgType::Confirmation, std::move(text)); }
    // A message box with that caption (any icon); answers its default button unless told.
    Expectation& expectMessageBox(std::string text, std::string caption);
    Expectation& expectMessage(std::string text); // ShowMessage
    Expectation& expectInput(std::string answer);
    Expectation& expectSaveFile(std::string path);
    Expectation& expectOpenFile(std::string path);
    // The print dialog, confirmed (printing into the PDF file when given) unless cancelled.
    Expectation& expectPrint(std::string pdfPath = {});

    // Everything shown so far, in order.
    const std::vector<Shown>& shown() const { return shown_; }
    // The messages alone.
    std::vector<Message> messages() const;
    std::size_t pending() const { return queue_.size(); }
    // True when every expectation was met and nothing unexpected came.
    bool satisfied() const { return queue_.empty() && failures_.empty(); }
    const std::vector<std::string>& Failures() const { return failures_; }
    // Reports the expectations still waiting (once) and empties the queue.
    void verify();
    void clear();

    std::function<void(const std::string& failure)> OnFailure;

    // What the other services did.
    std::vector<std::string> shellOpened;
    std::string clipboardText;
    int beeps = 0;

protected:
    int show(const Message& message) override;
    std::optional<std::string> input(const InputRequest& request) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    bool choosePrinter(const PrintRequest& request) override;
    void shellOpen(const std::string& target) override { shellOpened.push_back(target); }
    void setClipboard(const std::string& text) override { clipboardText = text; }
    std::string clipboard() override { return clipboardText; }
    void beep() override { ++beeps; }

private:
    Expectation& push(Kind what);
    void fail(const std::string& failure);
    std::optional<Expectation> next(Kind what, const std::string& description);

    std::deque<Expectation> queue_;
    std::vector<Shown> shown_;
    std::vector<std::string> failures_;
    Dialogs* previous_ = nullptr;
};

// "error \"text\" [OK]" — a message as the double's reports write it.
std::string describe(const Message& message);

} // namespace ui
