#include "AnnotationScript.h"

#include "AnnotationText.h"
#include "EllipseRect.h"
#include "ImageStep.h"
#include "LineStep.h"
#include "LoadedStepBounds.h"
#include "MoveList.h"
#include "TextForms.h"
#include "TextStep.h"
#include "platform/Convert.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace {

template <class TStep> std::unique_ptr<TDrawStep> CreateStep() {
    return std::make_unique<TStep>();
}

// Every step class, by the section name its SaveTo writes: the one list of the classes. A new step
// class is one row here, and the compiler names the operations it still lacks. The names are data in
// users' files: never rename them.
struct TStepClass {
    const char* SectionName;
    std::unique_ptr<TDrawStep> (*Create)();
};
constexpr TStepClass StepClasses[] = {
    {"MoveList", CreateStep<TMoveList>},   {"EllipseRect", CreateStep<TEllipseRect>},
    {"LineStep", CreateStep<TLineStep>},   {"TextStep", CreateStep<TTextStep>},
    {"ImageStep", CreateStep<TImageStep>},
};

// Ends the walk over the sections as soon as the text asks for too much.
struct ETooMuchDrawing {};

bool IsLayer(int layer) {
    return layer >= 1 && layer <= LayerCount;
}

// Current before Visible, so a layer made current here can still be hidden by the same section.
void ApplyLayerState(TAnnotationTarget& target, const TAnnotationSection& section) {
    // Only the first character counts: "12" makes layer 1 current.
    const QString current = section.Value("Current");
    if (!current.isEmpty() && current[0] >= '1' && current[0] <= '5')
        target.SetCurrLayer(current[0].digitValue());

    const QString visible = section.Value("Visible");
    if (visible.isEmpty()) return;
    const QStringList items = SplitDelimited(visible, ',', '"');
    const int count = std::min<int>(LayerCount, items.size());
    // Layers before a bad item keep their new visibility: the error ends the reading here.
    for (int layer = 1; layer <= count; ++layer)
        target.SetLayerVisible(layer, TextToBool(items[layer - 1]));
}

// One section of the text as it will be applied: the layer state, or a step that read as usable.
struct TReadItem {
    std::optional<TAnnotationSection> Layers;
    std::unique_ptr<TDrawStep> Step;
};

} // namespace

std::unique_ptr<TDrawStep> CreateStepForSection(const QString& name) {
    for (const TStepClass& stepClass : StepClasses)
        if (name.compare(stepClass.SectionName, Qt::CaseInsensitive) == 0) return stepClass.Create();
    return nullptr;
}

QStringList StepSectionNames() {
    QStringList names;
    for (const TStepClass& stepClass : StepClasses)
        names << stepClass.SectionName;
    return names;
}

void WriteScript(const TAnnotationTarget& target, QStringList& lines) {
    lines << "[Layers]";
    QStringList visible;
    for (int layer = 1; layer <= LayerCount; ++layer)
        visible << BoolToText(target.GetLayerVisible(layer));
    lines << "Visible=" + visible.join(',');
    lines << "Current=" + QString::number(target.GetCurrLayer());
    for (const TDrawStep* step : target.PaintList())
        step->SaveTo(lines);
}

void ReadScript(TAnnotationTarget& target, const QStringList& lines) {
    // Everything is read before anything is applied, so that a text that asks for more drawing than a
    // repaint can afford is refused whole. A conversion error ends the reading where it stands: what
    // came before it is applied, then the error passes on.
    std::vector<TReadItem> items;
    std::exception_ptr error;
    int64_t work = 0;
    try {
        ForEachAnnotationSection(lines, [&](const QString& name, const TAnnotationSection& section) {
            if (name.compare("Layers", Qt::CaseInsensitive) == 0) {
                items.push_back({section, nullptr});
                return;
            }
            std::unique_ptr<TDrawStep> step = CreateStepForSection(name);
            if (!step || !step->LoadFrom(section)) return;
            // The window has layers 1 to 5 only: a step of any other layer is left out like a failed
            // section.
            if (!IsLayer(step->Layer)) return;
            work += step->DrawingWork();
            if (work > MaxLoadedDrawingWork) throw ETooMuchDrawing();
            items.push_back({std::nullopt, std::move(step)});
        });
    } catch (const ETooMuchDrawing&) {
        throw EReadError(QString::fromLatin1(TooMuchDrawingMessage));
    } catch (const EConvertError&) {
        error = std::current_exception();
    }
    for (TReadItem& item : items) {
        if (item.Layers)
            ApplyLayerState(target, *item.Layers);
        else
            target.PlaceLoaded(std::move(item.Step));
    }
    if (error) std::rethrow_exception(error);
}
