/*
 * Lets the user move scripts between an available and a selected list, for reading and for blank
 * pages, with the model holding the real state. A change of selection goes to the model through
 * TakeMarks(), a button then acts on the marked entries, and Refresh() brings the result back
 * through the binder and ShowList(). The flag showing_ separates the two directions, so that
 * repainting a list isn't taken for a choice of the user. The wizard replaces the hand work: it
 * asks first, then passes the result of the findScripts service to the model.
 */
#include "panels/ui/ScriptsPanelView.h"

#include "foundation/InstallSettings.h"
#include "foundation/MessageBox.h"
#include "panels/oucScripts.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"
#include "processing/TemplateValidation.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace sv {

namespace {

constexpr int kAvailable = 0;
constexpr int kSelected = 1;

// With no address in the install settings the sentence still reads whole: "write to Sortivo
// support with a sample of the scans."
std::string SupportText() {
    const std::string address = LoadInstallSettings().supportEmailAddress;
    return "Scripts that help read difficult barcodes are provided by Sortivo support. For reading problems "
           "write to " + (address.empty() ? std::string("Sortivo support") : address) + " with a sample of the scans.";
}

// Extended selection lets several rows be marked at once, and the buttons then act on the marked
// rows together.
QListWidget* NewList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

}  // namespace

ScriptsPanelView::ScriptsPanelView(oucScripts& model, PanelViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)), binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("oucScriptsView"));
    auto* layout = new QVBoxLayout(this);

    // One frame per pair of lists: the reading scripts, and the blank-page ones (never shown).
    const struct {
        const char* frame;
        const char* title;
        const char* available;
        const char* selected;
        const char* add;
        const char* remove;
    } frames[] = {{"frameBarcodes", "Barcode Reading", "lstA", "lstS", "cmdAdd", "cmdDelete"},
                  {"frameBlankPage", "Blank Page Identification", "lstAB", "lstSB", "cmdAddBlank", "cmdDeleteBlank"}};
    for (int index = 0; index < 2; ++index) {
        const auto& f = frames[index];
        QGroupBox* frame = binder_->Follow(f.frame, PanelFrame(f.frame, f.title, this));
        auto* grid = new QGridLayout(frame);
        lists_[index][kAvailable] = NewList(f.available, frame);
        lists_[index][kSelected] = NewList(f.selected, frame);
        grid->addWidget(Caption("Available", frame, lists_[index][kAvailable]), 0, 0);
        grid->addWidget(Caption("Selected", frame, lists_[index][kSelected]), 0, 2);
        // Each list spans grid rows 1 to 4, so the buttons can stack beside it from row 1 down,
        // and row 5 stays free for the wizard button below the selected list.
        grid->addWidget(lists_[index][kAvailable], 1, 0, 4, 1);
        grid->addWidget(lists_[index][kSelected], 1, 2, 4, 1);
        QToolButton* add = binder_->Follow(f.add, PictureButton(f.add, QStyle::SP_ArrowRight, "Add", frame));
        QToolButton* remove = binder_->Follow(f.remove, PictureButton(f.remove, QStyle::SP_ArrowLeft, "Remove", frame));
        grid->addWidget(add, 1, 1);
        grid->addWidget(remove, 2, 1);
        // The index is captured by value, since the loop variable is gone by the time of a click.
        // The handler changes only the model, so Refresh() must follow for the lists to show the
        // move.
        connect(add, &QToolButton::clicked, this, [this, index] {
            model_.AddMarked(index);
            Refresh();
        });
        connect(remove, &QToolButton::clicked, this, [this, index] {
            model_.RemoveMarked(index);
            Refresh();
        });
        for (int side : {kAvailable, kSelected}) {
            QListWidget* list = lists_[index][side];
            connect(list, &QListWidget::itemSelectionChanged, this, [this] { TakeMarks(); });
            QToolButton* button = side == kAvailable ? add : remove;
            // A double click goes through the button rather than straight to the model, so it does
            // the same work as a click and does nothing while the button is disabled.
            connect(list, &QListWidget::itemDoubleClicked, button, &QToolButton::click);
        }
        if (index == 0) {
            QToolButton* up = binder_->Follow("cmdMoveUp", PictureButton("cmdMoveUp", QStyle::SP_ArrowUp, "Move up", frame));
            QToolButton* down =
                binder_->Follow("cmdMoveDown", PictureButton("cmdMoveDown", QStyle::SP_ArrowDown, "Move down", frame));
            QToolButton* clear = binder_->Follow(
                "cmdScriptsClear",
                PictureButton("cmdScriptsClear", QStyle::SP_DialogResetButton, "Clear list of pre-process scripts", frame));
            grid->addWidget(up, 1, 3);
            grid->addWidget(down, 2, 3);
            grid->addWidget(clear, 3, 3);
            connect(up, &QToolButton::clicked, this, [this] {
                model_.MoveMarked(true);
                Refresh();
            });
            connect(down, &QToolButton::clicked, this, [this] {
                model_.MoveMarked(false);
                Refresh();
            });
            connect(clear, &QToolButton::clicked, this, [this] {
                model_.ClearSelection();
                Refresh();
            });
            QPushButton* wizard = binder_->Follow(
                "cmdFindScripts",
                TextButton("cmdFindScripts", "Script Wizard", frame,
                           "Find optimum scripts to read specified barcodes on specified input images"));
            grid->addWidget(wizard, 5, 2);
            connect(wizard, &QPushButton::clicked, this, [this] { RunScriptWizard(); });
        }
        layout->addWidget(frame);
    }
    auto* support = new QLabel(QString::fromStdString(SupportText()), this);
    support->setWordWrap(true);
    layout->addWidget(support);
    layout->addStretch(1);

    // Refresh() doesn't touch the lists itself but leaves them to this hook, so the hook must be
    // set before the first Refresh() below.
    binder_->onRefresh = [this] {
        for (int index = 0; index < 2; ++index) {
            ShowList(*lists_[index][kAvailable], index, false);
            ShowList(*lists_[index][kSelected], index, true);
        }
    };
    Refresh();
}

// The model works out its button states first; in the other order the binder would show the states
// from before the change.
void ScriptsPanelView::Refresh() {
    model_.RefreshButtons();
    binder_->Refresh();
}

// Brings one list widget into line with the model in two steps: the rows are rebuilt if a name or
// the order differs, then the marks are applied row by row. Names A, B, C against A, C, B have
// equal counts but differ at row 1, so the list is rebuilt.
void ScriptsPanelView::ShowList(QListWidget& list, int index, bool selected) {
    const std::vector<oucScripts::Entry>& entries = selected ? model_.Selected(index) : model_.Available(index);
    // The old value is put back at the end instead of false, so a nested call can't lift the guard
    // of an outer one.
    const bool was = showing_;
    showing_ = true;
    bool same = list.count() == static_cast<int>(entries.size());
    for (int row = 0; same && row < list.count(); ++row) {
        same = list.item(row)->text().toStdString() == entries[static_cast<std::size_t>(row)].name;
    }
    // Rebuilt only when the names change, so a selection being made keeps its anchor.
    if (!same) {
        list.clear();
        for (const oucScripts::Entry& entry : entries) {
            // Giving the list as parent appends the item and makes the list its owner.
            auto* item = new QListWidgetItem(QString::fromStdString(entry.name), &list);
            if (entry.refused) {
                item->setForeground(Qt::red);
                item->setToolTip(QString::fromStdString(CheckScriptName(entry.name)));
            }
        }
    }
    // By now there are as many rows as entries, so the row is a valid index into both.
    for (int row = 0; row < list.count(); ++row) {
        const bool marked = entries[static_cast<std::size_t>(row)].marked;
        if (list.item(row)->isSelected() != marked) list.item(row)->setSelected(marked);
    }
    showing_ = was;
}

// Copies the selection of all four lists into the model's marks, whichever list sent the signal.
// The refresh at the end runs ShowList() again, which finds names and marks already equal and
// changes nothing.
void ScriptsPanelView::TakeMarks() {
    // Without this test a repaint would destroy the marks it is showing. With rows 0 and 2 marked
    // in a rebuilt list, selecting row 0 sends the signal while row 2 is still unselected, and the
    // mark of row 2 would be overwritten with false.
    if (showing_) return;
    for (int index = 0; index < 2; ++index) {
        for (int side : {kAvailable, kSelected}) {
            std::vector<oucScripts::Entry>& entries = side == kSelected ? model_.Selected(index) : model_.Available(index);
            const QListWidget& list = *lists_[index][side];
            for (int row = 0; row < list.count() && row < static_cast<int>(entries.size()); ++row) {
                entries[static_cast<std::size_t>(row)].marked = list.item(row)->isSelected();
            }
        }
    }
    model_.RefreshButtons();
    binder_->Refresh();
}

// The project is rebuilt before the question is put, so that happens even when the user then
// cancels. Errors from any step end in a message box, because an exception must not escape from a
// click handler into Qt's event loop.
void ScriptsPanelView::RunScriptWizard() {
    try {
        if (services_.rebuildProject) services_.rebuildProject();
        MessageBoxRequest question;
        question.text = model_.ScriptWizardQuestion();
        question.title = "Find barcode reading script";
        question.buttons = MsgButtons::OkCancel;
        question.defaultAnswer = MsgAnswer::Cancel;
        // Without a findScripts service even OK ends here, with the model's lists unchanged.
        if (ShowMessageBox(question) != MsgAnswer::Ok || !services_.findScripts) return;
        model_.TakeWizardResult(services_.findScripts());
        Refresh();
    } catch (const std::exception& error) {
        ShowMessage(error.what());
    }
}

}  // namespace sv
