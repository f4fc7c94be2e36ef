#include "app/settings/settings_section.h"

#include <algorithm>

#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/translated.h"
#include "engine/ui/layout.h"
#include "vendrel/src/components/ui_types.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

struct Registry {
  std::vector<SettingsSources::Source> first;
  std::vector<SettingsSources::Source> after;
  std::vector<std::pair<SettingsSources::Source, std::vector<SettingsSources::Watch>>> watch;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

SettingsSection SettingsSection::within(const std::string& parentId, bool isApart) const {
  SettingsSection copy = *this;
  copy.parent = parentId;
  copy.apart = isApart;
  copy.listed = false;
  return copy;
}

std::string SettingsSection::summaryFor(SettingsModel& model) const {
  if (!summary) return {};
  return summary(model).value_or("");
}

bool settingsWhereFits(SettingsWhere where, bool onPhone) {
  return where == SettingsWhere::everywhere || (where == SettingsWhere::phone) == onPhone;
}

bool settingsHere(const SettingsSection& section, SettingsModel& model) {
  if (!settingsWhereFits(section.where, model.onPhone())) return false;
  if (!section.shows) return true;
  return section.shows(model).value_or(true);
}

std::optional<SettingsSection> settingsFirst(const std::vector<SettingsSection>& sections) {
  for (const auto& s : sections)
    if (s.listed && s.group != "plugins") return s;
  for (const auto& s : sections)
    if (s.listed) return s;
  return std::nullopt;
}

SettingsSection settingsFolded(const std::string& group, const std::string& hue, const std::string& icon,
                               const std::string& id, const std::string& title,
                               std::vector<SettingsSection> members) {
  SettingsSection folded;
  folded.id = id;
  folded.group = group;
  folded.hue = hue;
  folded.icon = icon;
  folded.title = title;
  auto shared = std::make_shared<const std::vector<SettingsSection>>(std::move(members));
  bool always = std::all_of(shared->begin(), shared->end(), [](const SettingsSection& m) {
    return m.where == SettingsWhere::everywhere && !m.shows;
  });
  if (!always)
    folded.shows = [shared](SettingsModel& model) -> std::optional<bool> {
      return std::any_of(shared->begin(), shared->end(),
                         [&model](const SettingsSection& m) { return settingsHere(m, model); });
    };
  folded.summary = [shared](SettingsModel& model) -> std::optional<std::string> {
    for (const auto& m : *shared)
      if (settingsHere(m, model)) return m.summaryFor(model);
    return std::string();
  };
  folded.pane = [shared, title](ui::BuildContext& context, SettingsModel& model) {
    std::vector<SettingsSection> here;
    for (const auto& m : *shared)
      if (settingsHere(m, model)) here.push_back(m);
    return settingsPartsPage(context, model, here, title);
  };
  return folded;
}

ui::Children settingsPartsPage(ui::BuildContext& context, SettingsModel& model,
                               const std::vector<SettingsSection>& sections, const std::string& title) {
  if (sections.size() == 1 && !sections[0].apart && !sections[0].page)
    return sections[0].pane(context, model);
  ui::Children out;
  ui::Children pending;
  auto close = [&] {
    if (pending.empty()) return;
    out.push_back(make<PaneSection>("", pending));
    pending.clear();
  };
  for (const auto& section : sections) {
    if (section.apart || section.page) {
      auto row = make<SettingRow>(section.title);
      row->icon = settingsIcon(section.icon);
      auto summary = section.summaryFor(model);
      if (!summary.empty()) row->detail = translatedParts(summary);
      SettingsModel* m = &model;
      SettingsSection copy = section;
      ui::BuildContext* where = &context;
      row->onPress = [where, m, copy] {
        if (openSectionPage()) openSectionPage()(*where, copy, *m, std::nullopt);
      };
      pending.push_back(ui::keyed(ui::Key("settings-part-" + section.id), row));
      continue;
    }
    close();
    if (section.title == title)
      out.push_back(ui::keyed(ui::Key("settings-part-" + section.id), make<ui::SizedBox>(0.0, 0.0)));
    else
      out.push_back(
          ui::keyed(ui::Key("settings-part-" + section.id), make<SettingsPartHeading>(section.title)));
    for (auto& view : section.pane(context, model))
      out.push_back(view);
  }
  close();
  return out;
}

std::string settingsGroupLabel(const std::string& group, bool onPhone) {
  if (group == "computer") return "Phone";
  if (group == "me") return "You";
  if (group == "look") return "Look";
  if (group == "messages") return "Conversations";
  if (group == "plugins") return "Extras";
  if (group == "privacy") return "Privacy";
  if (group == "phone") return "This phone";
  if (group == "app") return onPhone ? "App" : "This computer";
  return group;
}

void SettingsSources::add(const Source& source, bool first, std::vector<Watch> watch) {
  remove(source);
  (first ? registry().first : registry().after).push_back(source);
  if (!watch.empty()) registry().watch.emplace_back(source, std::move(watch));
}

std::vector<SettingsSources::Watch> SettingsSources::watched() {
  std::vector<Watch> out;
  for (const auto& [source, list] : registry().watch)
    out.insert(out.end(), list.begin(), list.end());
  return out;
}

void SettingsSources::remove(const Source& source) {
  auto& r = registry();
  r.first.erase(std::remove(r.first.begin(), r.first.end(), source), r.first.end());
  r.after.erase(std::remove(r.after.begin(), r.after.end(), source), r.after.end());
  r.watch.erase(
      std::remove_if(r.watch.begin(), r.watch.end(), [&source](const auto& w) { return w.first == source; }),
      r.watch.end());
}

void SettingsSources::clear() {
  registry().first.clear();
  registry().after.clear();
  registry().watch.clear();
}

std::vector<SettingsSection> SettingsSources::around(const std::vector<SettingsSection>& own, bool onPhone) {
  std::vector<SettingsSection> all;
  for (const auto& source : registry().first)
    for (auto& s : (*source)())
      all.push_back(std::move(s));
  all.insert(all.end(), own.begin(), own.end());
  for (const auto& source : registry().after)
    for (auto& s : (*source)())
      all.push_back(std::move(s));
  std::stable_partition(all.begin(), all.end(),
                        [](const SettingsSection& s) { return s.group == "plugins"; });
  std::vector<SettingsSection> out;
  for (auto& s : all)
    if (settingsWhereFits(s.where, onPhone)) out.push_back(std::move(s));
  return out;
}

OpenSectionPage& openSectionPage() {
  static OpenSectionPage open;
  return open;
}

}  // namespace settings
