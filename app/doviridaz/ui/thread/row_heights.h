#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doviridaz {

// The remembered heights of one chat list's rows: measured where a row was laid out, estimated elsewhere.
// Prefix sums make the offset of any row and the row under any offset logarithmic, so a list can open at a
// remembered offset without measuring what lies before it. Tables live per list key for the process, so a
// thread closed and opened again finds its heights. UI thread only.
class RowHeights {
 public:
  // The table of a list key, created on first use; the store keeps at most 256 tables nobody holds.
  static std::shared_ptr<RowHeights> named(const std::string& name);
  static void forgetChat(const std::string& name);
  static void forgetAll(const std::string& prefix);
  // Tables currently in the store (for tests).
  static int stored();

  int taken() { return holders_++; }
  // Forgotten while held: leaves the store when the last holder lets go.
  void doom() { doomed_ = true; }
  void let();

  int count() const { return count_; }
  int capacity() const { return static_cast<int>(heights_.size()); }
  double height(int i) const { return heights_[i]; }
  bool measured(int i) const { return measured_[i] != 0; }
  int measuredCount() const { return measuredCount_; }
  double given() const { return given_; }
  double fallback() const { return fallback_; }
  bool pristine() const { return pristine_; }
  const std::optional<std::string>& name() const { return name_; }
  bool doomed() const { return doomed_; }
  int holders() const { return holders_; }

  void set(int i, double h);
  // Sum of the heights of rows 0 .. i-1.
  double offsetOf(int i) const;
  double whole() const { return offsetOf(count_); }
  int at(double y) const;
  void resize(int n);
  void insert(int at, int n);
  bool regive();
  void forget();
  // The estimate a row never measured gets.
  double estimate() const { return measuredCount_ > 0 ? measuredSum_ / measuredCount_ : fallback_; }

  // Kept by the layout: the width the heights were measured at and the keys of the first rows.
  std::optional<double> crossExtent;
  std::vector<std::string> leadingKeys;

  explicit RowHeights(std::optional<std::string> name = std::nullopt) : name_(std::move(name)) {}

 private:
  void sum();
  std::optional<std::string> name_;
  int count_ = 0;
  std::vector<double> heights_;
  std::vector<std::uint8_t> measured_;
  std::vector<double> tree_ = {0.0};
  int measuredCount_ = 0;
  double measuredSum_ = 0;
  double fallback_ = 64;
  double given_ = 64;
  bool pristine_ = true;
  int holders_ = 0;
  bool doomed_ = false;
};

}  // namespace doviridaz
