// Forms and controls: the events the setters raise, loading and unloading.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"

namespace qb {
namespace {

// A form that logs its events and has one control of each kind it needs.
class ProbeForm : public Form {
public:
  // Handlers are registered by event name. The four form events log their names, Scroll_Change
  // logs the value read from the control when it runs, and Throws_Click throws so fault reporting
  // can be tested.
  explicit ProbeForm(Forms& forms) : Form(forms, "Probe") {
    for (const char* name : {"Form_Load", "Form_Activate", "Form_Unload", "Form_Resize"})
      on(name, [this, name] { log.emplace_back(name); });
    on("Scroll_Change", HandlerShape::None, false, [this](const EventArgs&) {
      // Reading the value inside the handler shows whether Change fires after the value is stored.
      log.push_back("Scroll_Change " + std::to_string(static_cast<int>(control("Scroll").Value())));
    });
    on("Throws_Click", [] { throw std::runtime_error("broken handler"); });
  }
  std::vector<std::string> log;

protected:
  // design() lays out the form and its controls; a later test shows these values return at every
  // load.
  void design() override {
    setDesignGeometry(0, 0, 3000, 2000);
    setDesignCaption("Probe");
    add(ControlKind::HScrollBar, "Scroll").setMax(5);
    // Button is element 0 of a control array, so it is reached as control("Button", 0).
    add(ControlKind::CommandButton, "Button", 0).setCaption("design");
    add(ControlKind::OptionButton, "Choice");
  }
};

class FormsTest : public testing::Test {
protected:
  Forms forms;
  // Declared after forms, which the form's constructor needs, because members are built in
  // declaration order.
  ProbeForm form{forms};
};

// Width 3000 and height 2000 equal the design size, so those steps raise nothing; 2500.5 raises
// Resize once, and repeating it does not. Left and top never raise Resize, so the log keeps its
// two entries.
TEST_F(FormsTest, SizeSettersRaiseResizeOnlyWhenTheValueChanges) {
  form.Load();
  form.log.clear();
  struct Step {
    bool width;
    double value;
    bool raises;
  };
  for (const Step& s : {Step{true, 3000, false}, Step{true, 2500.5, true}, Step{true, 2500.5, false},
                        Step{false, 2000, false}, Step{false, 52.5, true}}) {
    const std::size_t before = form.log.size();
    if (s.width)
      form.setWidth(s.value);
    else
      form.setHeight(s.value);
    EXPECT_EQ(form.log.size() - before, s.raises ? 1u : 0u) << s.value;
  }
  EXPECT_EQ(form.Width(), 2500.5);
  EXPECT_EQ(form.Height(), 52.5);
  form.setLeft(-7.25);
  form.setTop(99);
  EXPECT_EQ(form.log.size(), 2u);
}

// setValue(0) at the start value and the repeated 3 raise nothing. setMax(2) pulls the value of 4
// down to 2 and raises Change, and setMax(3) leaves 2 in place.
TEST_F(FormsTest, ScrollValueRaisesChangeAfterTheValueIsSetAndStaysWithinMinAndMax) {
  form.Load();
  form.log.clear();
  Control& scroll = form.control("Scroll");
  scroll.setValue(0);
  scroll.setValue(3);
  scroll.setValue(3);
  scroll.setValue(0);
  scroll.setValue(4);
  scroll.setMax(2); // below the Value: the Value follows
  scroll.setMax(3);
  EXPECT_EQ(form.log, (std::vector<std::string>{"Scroll_Change 3", "Scroll_Change 0", "Scroll_Change 4",
                                                "Scroll_Change 2"}));
  EXPECT_EQ(scroll.Value(), 2);
}

TEST_F(FormsTest, ShowLoadsFirstAndUnloadRunsItsHandler) {
  form.Show();
  EXPECT_TRUE(form.Loaded());
  EXPECT_TRUE(form.Visible());
  form.Unload();
  // A second Unload of an unloaded form runs no handler, so Form_Unload is logged once.
  form.Unload();
  EXPECT_FALSE(form.Loaded());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.log, (std::vector<std::string>{"Form_Load", "Form_Activate", "Form_Unload"}));
}

// Setting any property on an unloaded form loads it first, which runs Form_Load.
TEST_F(FormsTest, AssigningToAnUnloadedFormLoadsIt) {
  form.setLeft(10);
  EXPECT_TRUE(form.Loaded());
  EXPECT_EQ(form.log.front(), "Form_Load");
}

TEST_F(FormsTest, ControlsComeBackWithTheirDesignValuesAtTheNextLoad) {
  form.Load();
  form.control("Button", 0).setCaption("changed");
  form.Unload();
  form.Load();
  EXPECT_EQ(form.control("Button", 0).Caption(), "design");
}

// set refuses a value of the wrong type or a property the control's kind lacks; propertyFromName
// matches without case and gives an empty result for an unknown name.
TEST_F(FormsTest, PropertiesByNameFollowTheirKind) {
  form.Load();
  Control& button = form.control("Button", 0);
  Control& choice = form.control("Choice");
  EXPECT_TRUE(button.set(Property::Caption, std::string("Go")));
  EXPECT_FALSE(button.set(Property::Caption, 5.0));
  EXPECT_FALSE(button.set(Property::Min, 1.0));
  EXPECT_TRUE(choice.set(Property::Value, true));
  EXPECT_EQ(std::get<bool>(choice.get(Property::Value)), true);
  EXPECT_EQ(propertyFromName("tooltiptext"), Property::ToolTipText);
  EXPECT_FALSE(propertyFromName("Colour"));
}

TEST_F(FormsTest, AHandlerThatThrowsIsReportedAndTheFormGoesOn) {
  std::string reported;
  forms.faultReporter = [&](const std::string& message) { reported = message; };
  form.Load();
  // raise returns true because a handler ran, even though it threw, and the exception's message
  // reaches faultReporter; false means there was no handler.
  EXPECT_TRUE(form.raise("Throws_Click"));
  EXPECT_NE(reported.find("broken handler"), std::string::npos);
  EXPECT_FALSE(form.raise("Missing_Click"));
}

} // namespace
} // namespace qb
