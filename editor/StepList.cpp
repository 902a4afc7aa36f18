/*
 * Keeps an owning list of drawing steps. Add and Insert take ownership of a step, GetItem lends a
 * raw pointer that the list still owns, and AssignSteps replaces the whole list with deep copies
 * made by each step's Clone. An index out of range throws EListError naming that index.
 */
#include "StepList.h"

#include "model/DrawStep.h"

namespace {

[[noreturn]] void ListIndexError(int index) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

TDrawSteps::TDrawSteps() = default;
TDrawSteps::~TDrawSteps() = default;
TDrawSteps::TDrawSteps(TDrawSteps&&) noexcept = default;
TDrawSteps& TDrawSteps::operator=(TDrawSteps&&) noexcept = default;

int TDrawSteps::Add(std::unique_ptr<TDrawStep> step) {
    Items.push_back(std::move(step));
    // The new step is last, so its index is the count less one; the first step added gets 0.
    return Count() - 1;
}

void TDrawSteps::Insert(int index, std::unique_ptr<TDrawStep> step) {
    // The index may equal Count, which appends: with 3 steps, 3 is accepted and 4 throws.
    if (index < 0 || index > Count()) ListIndexError(index);
    Items.insert(Items.begin() + index, std::move(step));
}

TDrawStep* TDrawSteps::GetItem(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return Items[index].get();
}

void TDrawSteps::AssignSteps(const TDrawSteps& other) {
    if (&other == this) return;
    // The copies are built in a vector of their own first, so a Clone that throws leaves this list
    // as it was.
    std::vector<std::unique_ptr<TDrawStep>> clones;
    clones.reserve(other.Items.size());
    for (const auto& step : other.Items)
        clones.push_back(step->Clone());
    Items = std::move(clones);
}

void TDrawSteps::Clear() {
    Items.clear();
}
