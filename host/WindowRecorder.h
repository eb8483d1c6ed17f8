#pragma once
// For runs without a person at the screen (the demo and tests): saves a PNG of every window that is
// shown and closes windows after a delay, so that modal windows return and the host ends by itself.
#include <QObject>
#include <QString>

#include <set>

class QWidget;

namespace host {

class WindowRecorder : public QObject {
public:
    // folder: where the pictures go (none when empty); closeAfterMs: how long a window stays open
    // (forever when 0 or less).
    WindowRecorder(QString folder, int closeAfterMs, QObject* parent = nullptr);

    int saved() const { return saved_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void capture(QWidget* window);

    QString folder_;
    int closeAfterMs_;
    int saved_ = 0;
    std::set<QWidget*> seen_;
};

} // namespace host
