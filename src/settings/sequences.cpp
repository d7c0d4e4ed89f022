#include "settings/sequences.h"

#include <algorithm>

#include "common/text.h"

namespace qm03 {

bool PendingChanges::add(std::size_t row) {
    if (contains(row)) return false;
    rows_.push_back(row);
    return true;
}

bool PendingChanges::contains(std::size_t row) const {
    return std::find(rows_.begin(), rows_.end(), row) != rows_.end();
}

std::string PendingChanges::notesText() const {
    std::string text;
    for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) text += decimalText(static_cast<i64>(*row)) + " ";
    return text + "nbre de changements :" + decimalText(static_cast<i64>(rows_.size())) + "\n";
}

void SettingsSequence::startRead(std::vector<i64> requests) {
    kind_ = Kind::Reading;
    count_ = 0;
    requests_ = std::move(requests);
}

void SettingsSequence::startWrite(std::vector<std::size_t> rows) {
    kind_ = Kind::Writing;
    count_ = 0;
    rows_ = std::move(rows);
}

namespace {

int percent(std::size_t done, std::size_t total, int full) {
    return total == 0 ? 0 : static_cast<int>(done * static_cast<std::size_t>(full) / total);
}

}  // namespace

SettingsSequence::ReadStep SettingsSequence::nextReadStep() {
    ReadStep step;
    if (kind_ == Kind::Reading && count_ < requests_.size()) {
        step.request = requests_[count_++];
        step.progress = percent(count_, requests_.size(), 100);
        return step;
    }
    kind_ = Kind::Idle;
    count_ = 0;
    requests_.clear();
    return step;
}

SettingsSequence::WriteStep SettingsSequence::nextWriteStep() {
    WriteStep step;
    const std::size_t n = rows_.size();
    if (kind_ == Kind::Writing && count_ < 2 * n) {
        step.action = count_ < n ? WriteStep::Action::Write : WriteStep::Action::ReadBack;
        step.row = rows_[count_ < n ? count_ : count_ - n];
        ++count_;
        step.progress = percent(count_, n, 50);
        return step;
    }
    kind_ = Kind::Idle;
    count_ = 0;
    rows_.clear();
    return step;
}

}  // namespace qm03
