#pragma once
// The host's main window: the plug-ins it can open, with the modal switch and the language.
#include <QMainWindow>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;

namespace host {

class HostWindow : public QMainWindow {
public:
    // open(path, modal, language) loads (once) and opens a plug-in's window.
    using Opener = std::function<void(const QString& path, bool modal, int language)>;
    HostWindow(const QStringList& plugins, bool modal, int language, Opener open);

private:
    void openSelected();

    QListWidget* list_;
    QCheckBox* modal_;
    QComboBox* language_;
    Opener open_;
};

} // namespace host
