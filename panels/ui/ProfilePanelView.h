// The view of the Profile panel (oucProfile): the document creation rules, the folder choice and
// the barcodes' use as option buttons and a check box, and "Show", which opens the document-mode
// picture and keeps it in step with the profile. The model keeps the hidden settings and the
// option buttons in step and decides what is enabled. The thread of the windows only.
#pragma once

#include "panels/ui/ProfileShowWindow.h"

#include <QPointer>
#include <QWidget>

namespace sv {

class FieldBinder;
class oucProfile;

class ProfilePanelView : public QWidget {
public:
    // The model must outlive the view.
    explicit ProfilePanelView(oucProfile& model, QWidget* parent = nullptr);
    ~ProfilePanelView() override;

    void Refresh();
    // "Show": the picture window of the current profile at the top left of the screen.
    void ShowPicture();
    // The picture window while it exists (null before the first "Show").
    ProfileShowWindow* Picture() const { return picture_; }

protected:
    // Opening another panel hides the picture.
    void hideEvent(QHideEvent* event) override;

private:
    oucProfile& model_;
    FieldBinder* binder_;
    QPointer<ProfileShowWindow> picture_;
};

}  // namespace sv
