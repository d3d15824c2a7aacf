// The page thumbnail strip: one labelled thumbnail per page of an image file ("Page 1", ...),
// made page by page in memory with the event loop running, an optional toolbar to step through
// them with an "i of n" page box, and an optional status box. The host hears of clicks, double
// clicks (and Enter), selection changes and pointer movement through the callbacks.
// The thread of the windows only.
#pragma once

#include "editors/ThumbStripModel.h"
#include "foundation/StopHook.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolBar;

namespace sv::vx {
class VxCxImage;
}

namespace sv {

// Asks a running thumbnail load to stop at the next page.
class CancelFlag final : public StopHook {
public:
    void Set(bool on) { on_ = on; }
    bool IsSet() const { return on_; }
    bool StopRequested() const override { return on_; }

private:
    bool on_ = false;
};

class VxvThumb : public QWidget {
public:
    explicit VxvThumb(QWidget* parent = nullptr);
    ~VxvThumb() override;

    // Loads the pages; a host may hand over its own object (with its PDF reading parameters).
    std::shared_ptr<vx::VxCxImage> VxCx;
    // Set by the host to stop a running OpenMultipage after the current page; each call clears it.
    CancelFlag bCancel;

    bool Status() const { return status_; }
    void SetStatus(bool shown);
    bool Control() const { return control_; }
    void SetControl(bool shown);
    bool Label() const { return label_; }
    void SetLabel(bool shown);
    int ThumbHeight() const { return kThumbHeight; }

    // One thumbnail per page of the file (pageCount 0: the file's page count), then the first
    // is selected. Pending events run after every page; bCancel ends the loop there.
    void OpenMultipage(const std::string& path, int pageCount = 0);
    // A thumbnail of the page the image object holds, after the others; nothing when it holds none.
    void Add(const vx::VxCxImage& page, const std::string& name);
    // The selected thumbnail's name ("" when none); the toolbar shows it.
    std::string GetSelected();
    // Selects the thumbnail of that name (none when there is no such thumbnail) and shows it.
    void DoSelect(const std::string& name);
    void Clear();
    void Delete(const std::string& name);

    std::function<void()> onDblClick;
    std::function<void()> onClick;
    std::function<void(const std::string& name)> onSelChanged;
    std::function<void(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y,
                       const std::string& thumbName)>
        onMouseMove;
    std::function<void(const std::string& name)> onAddPage;

    const ThumbStripModel& Model() const { return model_; }
    QListWidget& List() const { return *list_; }
    QToolBar& Toolbar() const { return *toolbar_; }
    QLineEdit& PageBox() const { return *pageBox_; }
    QLineEdit& StatusBox() const { return *statusBox_; }
    QAction& PreviousPage() const { return *previous_; }
    QAction& NextPage() const { return *next_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadToolbars();
    void UpdateToolbar(int position);
    void StepBy(int delta);
    void ApplyTypedPage();
    void OnSelectionChanged(QListWidgetItem* item);
    QListWidgetItem* ItemAt(int position) const;
    void UpdateVisibility();

    ThumbStripModel model_;
    QListWidget* list_;
    QToolBar* toolbar_;
    QLineEdit* pageBox_ = nullptr;
    QLineEdit* statusBox_;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    bool status_ = true;
    bool control_ = false;
    bool label_ = true;
    bool selecting_ = false;  // a selection made in code, not by the user
};

}  // namespace sv
