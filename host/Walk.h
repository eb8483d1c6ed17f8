#pragma once
// A scripted walk through the plug-in's windows for runs without a person at the screen (the demo
// and tests): one step per line, each done on the current window (the modal one, else the window
// shown last) once what it names is there.
//
//   # a comment; blank lines are skipped
//   wait WINDOW        until the current window is the one named WINDOW (its object name)
//   click NAME         clicks the button, check box, radio button or "Detalhes" label NAME of the
//                      current window (a label in a disabled panel, as of a closed month, never comes)
//   row NAME N         makes row N (from 0) of the grid view NAME current
//   title NAME N       clicks the title of column N (from 0, as shown) of the grid view NAME
//   tab NAME           brings the tab sheet NAME to the front of its page control
//   type NAME TEXT     puts TEXT (no blanks) into the edit or memo NAME of the current window, as typed
//                      (a memo's line breaks as \n)
//   choose NAME N      picks item N (from 0) of the combo box NAME, as the clerk does from its list
//   scroll NAME N      moves the horizontal scroll bar shown in NAME (a grid) to N, or as far as it goes
//   answer TEXT        presses the button captioned TEXT ("&" left out) of the message box shown
//   shot FILE          saves a picture of the current window as FILE.png in the pictures folder
//   close              closes the current window
//
// A step whose target does not come within the time limit ends the walk with a message naming
// the line, and the host's exit status says so.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class QWidget;

namespace host {

struct WalkStep {
    int line = 0;
    QString verb;
    QStringList args;
};

class Walk : public QObject {
public:
    // Reads the steps; a line it does not understand raises std::runtime_error naming it.
    static std::vector<WalkStep> parse(const QString& text);

    // folder: where "shot" writes its pictures.
    Walk(std::vector<WalkStep> steps, QString folder, int timeoutMs = 10000, QObject* parent = nullptr);

    void start();
    bool finished() const { return next_ >= steps_.size() && !pending_; }
    // Empty while the walk goes well.
    const QString& failure() const { return failure_; }
    // Runs when the last step is done or a step failed.
    std::function<void()> OnFinished;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    // The step's action when its target is there, else nothing.
    std::function<void()> ready(const WalkStep& step);
    QWidget* current() const;
    void fail(const WalkStep& step, const QString& why);

    std::vector<WalkStep> steps_;
    QString folder_;
    int timeoutMs_;
    size_t next_ = 0;
    bool pending_ = false;
    int waitedMs_ = 0;
    QString failure_;
    QTimer timer_;
    std::vector<QWidget*> shown_; // windows in the order they were shown
};

} // namespace host
