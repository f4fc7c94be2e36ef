#include "app/settings/settings_search.h"

#include <set>

#include "app/settings/kit/kit_utils.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/translated.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"

namespace settings {

namespace ui = engine::ui;

namespace {

void walk(const ui::Child& view, std::vector<std::pair<std::string, std::string>>& out) {
  if (!view) return;
  if (auto row = dynamic_cast<const SettingRow*>(view.get())) {
    std::string detail = row->detail;
    if (detail.empty() && row->detailView)
      if (auto text = dynamic_cast<const ui::Text*>(row->detailView.get())) detail = text->text;
    out.emplace_back(tr(row->title), detail);
    return;
  }
  if (auto section = dynamic_cast<const PaneSection*>(view.get())) {
    if (!section->title.empty()) out.emplace_back(tr(section->title), "");
    for (const auto& r : section->rows)
      walk(r, out);
    return;
  }
  if (auto live = dynamic_cast<const PaneLive*>(view.get())) {
    walk(live->builder(), out);
    return;
  }
  if (auto flex = dynamic_cast<const ui::Flex*>(view.get())) {
    for (const auto& c : flex->children)
      walk(c, out);
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> pageEntries(const ui::Children& views) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& v : views)
    walk(v, out);
  return out;
}

std::vector<SettingsHit> searchSettings(ui::BuildContext& context, SettingsModel& model,
                                        const std::vector<SettingsSection>& sections,
                                        const std::string& query) {
  std::set<std::string> parents;
  for (const auto& s : sections)
    if (s.parent) parents.insert(*s.parent);
  std::vector<SettingsHit> sectionHits;
  std::vector<SettingsHit> entryHits;
  std::set<std::string> seen;
  for (const auto& section : sections) {
    std::string title = tr(section.title);
    if (settingsMatch(query, title + " " + section.summaryFor(model)))
      sectionHits.push_back({section, std::nullopt});
    if (parents.count(section.id) || !section.pane) continue;
    for (const auto& [words, detail] : pageEntries(section.pane(context, model))) {
      if (words == title) continue;
      if (!seen.insert(section.id + "|" + words).second) continue;
      if (settingsMatch(query, words + " " + detail + " " + title)) entryHits.push_back({section, words});
    }
  }
  std::vector<SettingsHit> out = std::move(sectionHits);
  for (auto& hit : entryHits)
    out.push_back(std::move(hit));
  if (out.size() > kMaxSettingsHits) out.resize(kMaxSettingsHits);
  return out;
}

std::pair<SettingsSection, std::optional<std::string>> settingsOpenedAt(
    const SettingsSection& section, const std::vector<SettingsSection>& all, SettingsModel& model,
    std::optional<std::string> seek) {
  if (section.parent && !section.apart && !section.page) {
    const SettingsSection* parent = nullptr;
    for (const auto& s : all)
      if (s.id == *section.parent && settingsHere(s, model)) {
        parent = &s;
        break;
      }
    if (parent) {
      if (seek) return {*parent, seek};
      int members = 0;
      for (const auto& s : all)
        if (s.parent == section.parent && settingsHere(s, model)) ++members;
      if (members != 1 && section.title != parent->title) return {*parent, tr(section.title)};
      return {*parent, std::nullopt};
    }
  }
  return {section, seek};
}

}  // namespace settings
