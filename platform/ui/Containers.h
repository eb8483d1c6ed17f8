#pragma once
// Containers and plain pictures: panels, group boxes, bevels, page controls with tab sheets (a tab
// can be hidden), the progress bar and the image.
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QWidget>

namespace ui {

enum class BevelCut { None, Lowered, Raised };

class Panel : public QFrame, public Control {
public:
    Panel(QWidget* parent, std::string_view name, std::string_view caption = {});

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    void SetBevelOuter(BevelCut cut);
    void SetBevelInner(BevelCut cut);
    void SetAlignment(ui::Alignment alignment);
    QRect clientRect() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string caption_;
    BevelCut outer_ = BevelCut::Raised;
    BevelCut inner_ = BevelCut::None;
    ui::Alignment alignment_ = ui::Alignment::Center;
};

class GroupBox : public QGroupBox, public Control {
public:
    GroupBox(QWidget* parent, std::string_view name, std::string_view caption = {});

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    QRect clientRect() const override;

private:
    std::string caption_;
};

enum class BevelShape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };

class Bevel : public QWidget, public Control {
public:
    Bevel(QWidget* parent, std::string_view name, BevelShape shape = BevelShape::Box);
    void SetShape(BevelShape shape);
    void SetStyle(BevelCut style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BevelShape shape_;
    BevelCut style_ = BevelCut::Lowered;
};

class TabSheet;

class PageControl : public QTabWidget, public Control {
public:
    using ChangingEvent = std::function<void(Object* sender, bool& allowChange)>;

    PageControl(QWidget* parent, std::string_view name);
    ~PageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TabSheet* Pages(int index) const;
    TabSheet* ActivePage() const;
    // Code that changes the page runs no handler, as on the platform.
    void SetActivePage(TabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);

    NotifyEvent OnChange;
    ChangingEvent OnChanging;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TabSheet;
    void add(TabSheet* page);
    void remove(TabSheet* page);
    void refresh(TabSheet* page);
    std::vector<TabSheet*> pages_;
    bool changingByCode_ = false;
};

class TabSheet : public QWidget, public Control {
public:
    TabSheet(PageControl* pageControl, std::string_view name, std::string_view caption = {});
    ~TabSheet() override;

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::optional<std::string> TextProperty(std::string_view property) const override;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    // A hidden tab keeps its page; the page control skips it.
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    int PageIndex() const;
    PageControl* Owner() const { return pageControl_; }

private:
    friend class PageControl;
    PageControl* pageControl_;
    std::string caption_;
    bool tabVisible_ = true;
};

class ProgressBar : public QProgressBar, public Control {
public:
    ProgressBar(QWidget* parent, std::string_view name);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Position() const { return value(); }
    void SetMin(int v) { setMinimum(v); }
    void SetMax(int v) { setMaximum(v); }
    void SetPosition(int v) { setValue(std::clamp(v, minimum(), maximum())); }
    int Step = 10;
    void StepIt() { SetPosition(Position() + Step); }
    void StepBy(int delta) { SetPosition(Position() + delta); }
};

class Image : public QLabel, public Control {
public:
    Image(QWidget* parent, std::string_view name);

    // False when the file cannot be read.
    bool LoadFromFile(std::string_view path);
    void SetPixmap(const QPixmap& pixmap);
    void SetStretch(bool stretch);
    void SetCenter(bool center);

    // Drawing on the image's canvas: a new picture of that size and colour, then rectangles filled
    // or framed (one pixel) in it.
    void NewPicture(int width, int height, ui::Color fill);
    void FillRect(int left, int top, int width, int height, ui::Color color);
    void FrameRect(int left, int top, int width, int height, ui::Color color);
    // The desktop's message icon of that kind, `size` pixels square.
    void SetStandardIcon(DialogIcon icon, int size);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace ui
