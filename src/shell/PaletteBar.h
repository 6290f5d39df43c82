#pragma once

#include <QIcon>
#include <QString>
#include <QToolBar>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace tavrino::shell {

enum class ButtonStyle { Plain, Check, Group, Separator, Placeholder, Hidden, DropDown };

// One palette button. Its identity is its Key; Index is its 1-based position.
// Value 1 shows it pressed, 0 released. Setting the value from code only
// changes its look and never runs the palette's click handler.
class PaletteButton
{
public:
    const QString &Key() const { return key_; }
    const QString &ToolTipText() const { return toolTipText_; }
    const QString &ImageKey() const { return imageKey_; }
    const QString &Tag() const { return tag_; }
    int Index() const { return index_; }
    ButtonStyle Style() const { return style_; }
    // Buttons of one non-zero group are mutually exclusive.
    int Group() const { return group_; }

    // A palette page that reuses the button gives it its own key, picture,
    // tip and tag (the button's action shows what the page sets on it).
    void SetKey(const QString &key) { key_ = key; }
    void SetImageKey(const QString &imageKey) { imageKey_ = imageKey; }
    void SetToolTipText(const QString &toolTip) { toolTipText_ = toolTip; }
    void SetTag(const QString &tag) { tag_ = tag; }

    int Value() const;
    QAction *action() const { return action_; }

private:
    friend class PaletteBar;
    QString key_;
    QString toolTipText_;
    QString imageKey_;
    QString tag_;
    int index_ = 0;
    ButtonStyle style_ = ButtonStyle::Plain;
    int group_ = 0;
    QAction *action_ = nullptr;
    class PaletteBar *bar_ = nullptr;
};

// A palette: a tool bar of keyed buttons with a click handler. A user click on
// a check button toggles it, on a group button presses it and releases the
// rest of its group, and then runs ButtonClick with the button.
class PaletteBar : public QToolBar
{
    Q_OBJECT
public:
    explicit PaletteBar(const QString &objectName, QWidget *parent = nullptr);

    PaletteButton *AddButton(const QString &key, const QString &toolTip, ButtonStyle style, int group = 0,
                             const QIcon &icon = QIcon(), const QString &imageKey = QString());
    // 1-based, as Index; nullptr outside 1..Count().
    PaletteButton *Button(int index) const;
    int Count() const { return int(buttons_.size()); }

    // Sets the pressed state from code, with no click event. Pressing a group
    // button releases the other buttons of its group.
    void SetValue(PaletteButton *button, int value);

    // Runs a user click on the button (what the mouse does).
    void Click(PaletteButton *button);

    std::function<void(PaletteButton *)> ButtonClick;
    // A drop-down button's arrow was pressed. When it is set, it is all the
    // arrow does: the button's menu does not drop.
    std::function<void(PaletteButton *)> ButtonDropDown;
    // The menu of a drop-down button (nullptr for other styles).
    QMenu *DropDownMenu(PaletteButton *button) const;
    // Runs what opening the drop-down arrow runs.
    void OpenDropDown(PaletteButton *button);

private:
    std::vector<std::unique_ptr<PaletteButton>> buttons_;
};

} // namespace tavrino::shell
