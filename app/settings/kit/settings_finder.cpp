#include "app/settings/kit/settings_finder.h"

#include <algorithm>
#include <cstdio>

#include "app/settings/kit/page_text.h"
#include "base/text.h"
#include "engine/ui/animation.h"
#include "engine/ui/element.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;

std::string fold(const std::string& text) {
  std::string out = base::asciiLower(text);
  auto replace = [&out](const std::string& from, const std::string& to) {
    for (auto at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
      out.replace(at, from.size(), to);
  };
  replace("\u2018", "'");
  replace("\u2019", "'");
  replace("\u201C", "\"");
  replace("\u201D", "\"");
  return out;
}

std::shared_ptr<FoundSetting> SettingsFinder::add(FoundSetting found) {
  auto item = std::make_shared<FoundSetting>(std::move(found));
  items_.push_back(item);
  return item;
}

void SettingsFinder::remove(const std::shared_ptr<FoundSetting>& found) {
  items_.erase(std::remove(items_.begin(), items_.end(), found), items_.end());
}

std::shared_ptr<FoundSetting> SettingsFinder::find(const std::string& words) const {
  std::string wanted(base::trimmed(fold(words)));
  for (const auto& item : items_)
    if (item->words == wanted && (!item->mounted || item->mounted())) return item;
  return nullptr;
}

const SettingsPaneScope* SettingsPaneScope::maybeOf(ui::BuildContext& context) {
  return context.dependOn<SettingsPaneScope>();
}

namespace {

class FindableMarkState : public ui::State<SettingsFindableMark> {
 public:
  void didChangeDependencies() override { registerWith(SettingsPaneScope::maybeOf(context())); }
  void didUpdateComponent(const SettingsFindableMark& old) override {
    if (old.words != component().words) {
      unregister();
      registerWith(SettingsPaneScope::maybeOf(context()));
    }
  }
  void dispose() override {
    unregister();
    light_.reset();
  }

  ui::Child build(ui::BuildContext& context) override {
    if (!light_ || light_->status() != ui::AnimationStatus::forward) return component().child;
    auto tokens = vendrel::VendrelTheme::maybeOf(context);
    if (!tokens) return component().child;
    double v = light_->value();
    double a;
    if (tokens->reducedMotion()) {
      a = 12;
    } else if (v <= 0.35) {
      a = 18;
    } else {
      a = (1 - ui::Curve::easeOut().transform((v - 0.35) / 0.65)) * 18;
      try {
        a = (1 - vendrel::toUi(tokens->curve("vendrel-ease-out")).transform((v - 0.35) / 0.65)) * 18;
      } catch (const std::exception&) {
      }
    }
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.3f", a);
    ui::BoxDecoration ground;
    ground.fill = ui::Brush{vendrel::toUi(tokens->colorOf(
        std::string("color-mix(in srgb, var(--hue, var(--vendrel-text)) ") + amount + "%, transparent)"))};
    ground.radius = ui::Radius::all(tokens->radius("lg"));
    return ui::keyed(ui::Key(kSettingsFoundKey),
                     std::make_shared<ui::DecoratedBox>(ground, component().child));
  }

 private:
  void registerWith(const SettingsPaneScope* scope) {
    std::shared_ptr<SettingsFinder> finder = scope ? scope->finder : nullptr;
    if (finder && finder == finder_.lock() && found_) return;
    unregister();
    std::string words(base::trimmed(fold(component().words)));
    if (!finder || words.empty()) return;
    finder_ = finder;
    auto life = this->life();
    found_ = finder->add({words, [this, life] { return !life.expired() && mounted(); },
                          [this, life] { return life.expired() ? ui::Rect{} : context().globalRect(); },
                          [this, life] {
                            if (!life.expired() && mounted()) lightUp();
                          }});
  }
  void unregister() {
    if (auto finder = finder_.lock(); finder && found_) finder->remove(found_);
    finder_.reset();
    found_.reset();
  }
  void lightUp() {
    if (!light_) {
      light_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(1600));
      light_->addListener([this] { setState(); });
      light_->addStatusListener([this](ui::AnimationStatus) { setState(); });
    }
    light_->setValue(0);
    light_->forward();
  }

  std::weak_ptr<SettingsFinder> finder_;
  std::shared_ptr<FoundSetting> found_;
  std::unique_ptr<ui::AnimationController> light_;
};

class RiseState : public ui::State<SettingsRise> {
 public:
  void didChangeDependencies() override {
    if (run_) return;
    int index = std::max(0, component().index);
    run_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(360 + 40 * index));
    run_->addListener([this] { setState(); });
    auto tokens = vendrel::VendrelTheme::maybeOf(context());
    if ((tokens && tokens->reducedMotion()) || root().media().reduceMotion) {
      run_->setValue(1);
    } else {
      run_->forward();
    }
  }
  void dispose() override { run_.reset(); }
  ui::Child build(ui::BuildContext&) override {
    int index = std::max(0, component().index);
    double start = 40.0 * index / (40.0 * index + 360);
    double raw = run_ ? run_->value() : 1;
    double t = raw <= start ? 0 : std::clamp((raw - start) / (1 - start), 0.0, 1.0);
    auto tokens = vendrel::VendrelTheme::maybeOf(context());
    ui::Curve curve = ui::Curve::easeOut();
    if (tokens) {
      try {
        curve = vendrel::toUi(tokens->curve("vendrel-ease-out"));
      } catch (const std::exception&) {
      }
    }
    t = curve.transform(t);
    if (t >= 1) return component().child;
    auto moved =
        std::make_shared<ui::Transform>(ui::Matrix::translation({0, (1 - t) * 8}), component().child);
    return std::make_shared<ui::Opacity>(t, moved);
  }

 private:
  std::unique_ptr<ui::AnimationController> run_;
};

}  // namespace

std::unique_ptr<ui::StateBase> SettingsFindableMark::createState() const {
  return std::make_unique<FindableMarkState>();
}

std::unique_ptr<ui::StateBase> SettingsRise::createState() const {
  return std::make_unique<RiseState>();
}

}  // namespace settings
