/*
 * A toolbar of palette buttons built on QActions. AddButton gives each button a style, which
 * decides its widget and how a click shapes its check state. It keeps the buttons in an owned list
 * addressed by 1-based index and reports user clicks through the ButtonClick handler. Group
 * buttons behave like radio buttons within their group number, while plain and drop-down buttons
 * spring back unchecked after each click. A drop-down button sends an arrow press, and any opening
 * of its menu, to the ButtonDropDown handler.
 */
#include "shell/PaletteBar.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QWidget>

namespace tavrino::shell {

namespace {

// The arrow of a drop-down button whose bar has a drop-down handler: a press
// there runs the handler instead of dropping the menu. The handler opens a
// dialog; a menu dropping after it was answered would only take the user's
// next click on the page to close it.
class DropDownArrow : public QObject
{
public:
    // Parented to the tool button, so the filter is deleted together with it.
    DropDownArrow(PaletteBar &bar, PaletteButton &button, QToolButton *arrowOf)
        : QObject(arrowOf), bar_(bar), button_(button), tool_(arrowOf)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        // Only presses and double-clicks on the watched button are considered, and only when a
        // drop-down handler is set. Anything else passes on, so the menu drops as usual.
        if (watched != tool_ || (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick) ||
            !bar_.ButtonDropDown)
            return false;
        const auto *press = static_cast<QMouseEvent *>(event);
        // A left press on the main part of the button passes through and triggers the action
        // normally.
        if (press->button() != Qt::LeftButton || !Arrow().contains(press->position().toPoint()))
            return false;
        bar_.OpenDropDown(&button_);
        // Returning true swallows the press, so the tool button never opens its menu.
        return true;
    }

private:
    // Rebuilds the style option of a split menu button and asks the current style for the arrow's
    // rectangle. The hit test therefore follows the style and the icon size.
    QRect Arrow() const
    {
        QStyleOptionToolButton option;
        option.initFrom(tool_);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
        option.iconSize = tool_->iconSize();
        option.toolButtonStyle = tool_->toolButtonStyle();
        return tool_->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu,
                                              tool_);
    }

    PaletteBar &bar_;
    PaletteButton &button_;
    QToolButton *tool_;
};

} // namespace

int PaletteButton::Value() const
{
    // Reads 1 only for a checked action, and 0 for an unchecked button or one with no action.
    return action_ && action_->isChecked() ? 1 : 0;
}

PaletteBar::PaletteBar(const QString &objectName, QWidget *parent) : QToolBar(parent)
{
    setObjectName(objectName);
    setWindowTitle(objectName);
    setIconSize(QSize(24, 24));
    setMovable(false);
}

PaletteButton *PaletteBar::AddButton(const QString &key, const QString &toolTip, ButtonStyle style, int group,
                                     const QIcon &icon, const QString &imageKey)
{
    auto b = std::make_unique<PaletteButton>();
    b->key_ = key;
    b->toolTipText_ = toolTip;
    b->imageKey_ = imageKey.isEmpty() ? key : imageKey;
    // Indices are 1-based and count separators and placeholders too, so Button(n) returns the
    // button from the n-th AddButton call.
    b->index_ = int(buttons_.size()) + 1;
    b->style_ = style;
    b->group_ = group;
    b->bar_ = this;

    switch (style) {
    case ButtonStyle::Separator:
        // Separator and placeholder actions are never made checkable, so SetValue and Click ignore
        // them.
        b->action_ = addSeparator();
        break;
    case ButtonStyle::Placeholder: {
        auto *gap = new QWidget(this);
        gap->setFixedWidth(8);
        b->action_ = addWidget(gap);
        break;
    }
    default: {
        QAction *a = addAction(icon, QString());
        a->setCheckable(true);
        a->setToolTip(toolTip);
        if (style == ButtonStyle::Hidden)
            a->setVisible(false);
        // The raw pointer remains valid after the unique_ptr moves into buttons_, since moving a
        // unique_ptr leaves its object in place.
        PaletteButton *raw = b.get();
        // triggered comes only from the user (or QAction::trigger), never from setChecked.
        connect(a, &QAction::triggered, this, [this, raw] {
            // Qt has already toggled the check state; shape it by style.
            if (raw->Style() == ButtonStyle::Group)
                SetValue(raw, 1);
            else if (raw->Style() == ButtonStyle::Plain || raw->Style() == ButtonStyle::DropDown)
                raw->action_->setChecked(false);
            // Runs after the check state has been shaped, so the handler sees a group button
            // checked and a plain or drop-down button unchecked.
            if (ButtonClick)
                ButtonClick(raw);
        });
        b->action_ = a;
        if (style == ButtonStyle::DropDown) {
            auto *menu = new QMenu(this);
            a->setMenu(menu);
            // Split popup mode gives the toolbar's button a separate arrow. The filter intercepts
            // presses on that arrow.
            if (auto *tb = qobject_cast<QToolButton *>(widgetForAction(a))) {
                tb->setPopupMode(QToolButton::MenuButtonPopup);
                tb->installEventFilter(new DropDownArrow(*this, *b, tb));
            }
            // However the menu comes to open, the handler is called as it is about to show.
            connect(menu, &QMenu::aboutToShow, this, [this, raw] { OpenDropDown(raw); });
        }
        break;
    }
    }
    buttons_.push_back(std::move(b));
    return buttons_.back().get();
}

PaletteButton *PaletteBar::Button(int index) const
{
    // Index 0, negative indices and indices past the end all give null.
    if (index < 1 || index > int(buttons_.size()))
        return nullptr;
    return buttons_[std::size_t(index - 1)].get();
}

void PaletteBar::SetValue(PaletteButton *button, int value)
{
    if (!button || !button->action_ || !button->action_->isCheckable())
        return;
    button->action_->setChecked(value != 0);
    // Checking a group button unchecks every other group button with the same nonzero group. Group
    // 0 buttons never affect one another, and a value of 0 just unchecks.
    if (value != 0 && button->Style() == ButtonStyle::Group && button->Group() != 0) {
        for (const auto &other : buttons_)
            if (other.get() != button && other->Style() == ButtonStyle::Group &&
                other->Group() == button->Group() && other->action_)
                other->action_->setChecked(false);
    }
}

QMenu *PaletteBar::DropDownMenu(PaletteButton *button) const
{
    return button && button->Style() == ButtonStyle::DropDown && button->action_ ? button->action_->menu()
                                                                                 : nullptr;
}

void PaletteBar::OpenDropDown(PaletteButton *button)
{
    if (button && button->Style() == ButtonStyle::DropDown && ButtonDropDown)
        ButtonDropDown(button);
}

void PaletteBar::Click(PaletteButton *button)
{
    // Disabled buttons and non-checkable ones (separators, placeholders) are ignored. trigger()
    // toggles the action and fires the same triggered path as a user click, including ButtonClick.
    if (button && button->action_ && button->action_->isCheckable() && button->action_->isEnabled())
        button->action_->trigger();
}

} // namespace tavrino::shell
