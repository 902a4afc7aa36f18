#include "model/AnnotationScript.h"
#include "model/AnnotationText.h"
#include "model/DrawSteps.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// One step of every class as its section of the annotation text, every stored field away from what a
// new step holds, so that a field left out of a copy shows in the copy's text form.
std::map<QString, QString> StepSections(const QString& stampFile) {
    return {
        {"MoveList", "[MoveList]\nStart=3,4\nLayer=2\nMode=12\nMove=40,30,2,clBlue\nMove=-90,10,5,$00123456"},
        {"LineStep", "[LineStep]\nStart=-5,50\nLayer=3\nMode=4\nMove=150,5,4,clRed"},
        {"EllipseRect", "[EllipseRect]\nStart=10,11\nLayer=4\nMode=12\nEnd=60,40,3,clGreen\nType=-1,-1,-1"},
        {"TextStep", "[TextStep]\nStart=7,8\nLayer=5\nMode=4\nText=\"Abc, d\"\n"
                     "Font=\"Liberation Sans\";20;clNavy;Bold,Italic,Underline,StrikeOut\nTransparent=0"},
        {"ImageStep", "[ImageStep]\nStart=30,31\nLayer=2\nMode=12\nImage=\"" + stampFile + "\",-1"},
    };
}

std::unique_ptr<TDrawStep> ReadStep(const QString& text) {
    std::unique_ptr<TDrawStep> step;
    ForEachAnnotationSection(SplitAnnotationText(text),
                             [&](const QString& name, const TAnnotationSection& section) {
                                 step = CreateStepForSection(name);
                                 if (step && !step->LoadFrom(section)) step.reset();
                             });
    return step;
}

QStringList TextOf(const TDrawStep& step) {
    QStringList lines;
    step.SaveTo(lines);
    return lines;
}

} // namespace

// A clone and a step assigned from a source write the source's text form, and keep it once the source
// is gone: they own all they hold.
TEST(StepCopies, CloneAndAssignCarryEveryStoredFieldOfEveryStepClass) {
    QTemporaryDir dir;
    const QString stampFile = dir.filePath("stamp.bmp");
    QFile stamp(stampFile);
    ASSERT_TRUE(stamp.open(QIODevice::WriteOnly));
    stamp.close();
    const std::map<QString, QString> sections = StepSections(stampFile);

    for (const QString& name : StepSectionNames()) {
        SCOPED_TRACE(name.toStdString());
        const auto row = sections.find(name);
        ASSERT_NE(row, sections.end()) << "a step class without a section in this test";
        std::unique_ptr<TDrawStep> source = ReadStep(row->second);
        ASSERT_TRUE(source);
        const QStringList sourceText = TextOf(*source);
        const QStringList newText = TextOf(*CreateStepForSection(name));
        for (int i = 1; i < sourceText.size() && i < newText.size(); ++i)
            EXPECT_NE(sourceText[i], newText[i]) << "the source must differ from a new step in every line";

        QStringList expected = sourceText;
        // A copied text keeps a new step's transparency: copies serve the editor, whose texts never
        // have a background.
        if (name == "TextStep") expected.replaceInStrings("Transparent=0", "Transparent=-1");

        std::unique_ptr<TDrawStep> clone = source->Clone();
        ASSERT_TRUE(clone);
        EXPECT_EQ(typeid(*clone), typeid(*source));
        std::unique_ptr<TDrawStep> assigned = CreateStepForSection(name);
        assigned->Assign(*source);
        source.reset();
        EXPECT_EQ(TextOf(*clone), expected);
        EXPECT_EQ(TextOf(*assigned), expected);
    }
}
