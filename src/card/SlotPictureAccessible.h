#pragma once

#include <QAccessibleWidget>

class SlotPictureView;

// What screen readers see of a slot's image area: a button (its name and
// description are the view's), whose press action starts the choice as a
// click does.
class SlotPictureAccessible : public QAccessibleWidget
{
public:
    explicit SlotPictureAccessible(SlotPictureView *view);

    // Makes Qt use this interface for every SlotPictureView; once is enough.
    static void install();

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};
