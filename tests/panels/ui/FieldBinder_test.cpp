// The field binder's listeners on a model: the main window builds a panel's view again and again
// over the same model, so each view's listeners must go with it while an edit of the model still
// reaches the view that is shown, after the model's own rules.
#include "panels/ui/FieldBinder.h"

#include "panels/ControlContainer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace sv {
namespace {

struct BoundView {
    QWidget widget;
    FieldBinder* binder;
    QCheckBox* check;
    QLineEdit* text;
    int refreshes = 0;

    explicit BoundView(ControlContainer& model) : binder(new FieldBinder(model, &widget)) {
        check = binder->Check("chkCopy", "Copy", &widget);
        text = binder->Text("txtFolder_", &widget);
        binder->onRefresh = [this] { ++refreshes; };
    }
};

std::unique_ptr<ControlContainer> MakeModel() {
    auto model = std::make_unique<ControlContainer>("oucTest");
    ControlField& copy = model->AddCheckBox("chkCopy", "Node[Copy]");
    ControlField& folder = model->AddTextBox("txtFolder_", "Node[Folder]");
    // A rule of the model: the folder is only asked for while copying.
    folder.SetEnabled(false);
    copy.OnChange([&folder](ControlField& box) { folder.SetEnabled(box.CheckState() == kChecked); });
    return model;
}

TEST(FieldBinderTest, AViewBuiltAgainLeavesOneListenerPerFieldAndTheShownViewSeesEachEditOnce) {
    std::unique_ptr<ControlContainer> model = MakeModel();
    ControlField& copy = model->Control("chkCopy");
    ControlField& folder = model->Control("txtFolder_");
    const std::size_t own = copy.ChangeListenerCount();

    for (int i = 0; i < 5; ++i) BoundView gone(*model);
    EXPECT_EQ(copy.ChangeListenerCount(), own);
    EXPECT_EQ(folder.ChangeListenerCount(), 0u);

    auto shown = std::make_unique<BoundView>(*model);
    for (int i = 0; i < 5; ++i) BoundView gone(*model);
    EXPECT_EQ(copy.ChangeListenerCount(), own + 1);
    EXPECT_EQ(folder.ChangeListenerCount(), 1u);

    shown->refreshes = 0;
    copy.SetCheckState(kChecked);
    EXPECT_EQ(shown->refreshes, 1);
    EXPECT_TRUE(shown->check->isChecked());
    EXPECT_TRUE(shown->text->isEnabled());  // the model's rule ran before the view showed the field

    // A user's typing sets the field and shows the model once more, not once per view ever built.
    shown->refreshes = 0;
    shown->text->setText("/out");
    EXPECT_EQ(folder.Text(), "/out");
    EXPECT_EQ(shown->refreshes, 2);  // the field's change, then the binder's own showing of the edit

    // A model that goes first leaves the view nothing to remove.
    model.reset();
    shown.reset();
}

}  // namespace
}  // namespace sv
