// The control tables of the profile set dialogs (edit and sets) for a machine variant, and what
// they add once built: matched combo heights, the pictures and the rows' labels.
#include "par_prof_layout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <algorithm>

#include "machine/globals.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "machine/units.h"
#include "ui/ParProfDialog.h"
#include "ui/par_prof_logic.h"
#include "ui/qt_text.h"

namespace ui {

namespace {

// Vertical distance between shown rows, one pixel above the 22-pixel value control.
constexpr int kRowStep = 23;
constexpr int kUnitWidth = 80;   // the unit beside a value ("mm/min" the longest)

// The value rows from (x, y): label and value, a check box across both; the heading of the
// blade group before the feed on the variants that have it. Returns the bottom of the rows.
int AddRows(std::vector<DialogControl>& table, int variant, int x, int y, int labelWidth, int valueWidth,
            bool editable) {
    using namespace parprof;
    const std::vector<ProfileSetField>& fields = ProfileSetFields();
    int row = y;
    // Label ids (kLabelBase + i) and unit ids (kUnitBase + i) come from the field's index in
    // ProfileSetFields. FillSetLabels finds them by that same index, so both must walk the same
    // list.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ProfileSetField& f = fields[i];
        const bool shown = f.OnVariant(variant);
        // The blade heading goes in just before the field keyed "VELH_CUT", and only when that
        // field is shown. It takes a row step of its own.
        if (shown && std::string(f.key) == "VELH_CUT") {
            table.push_back({kGroupBlade, ControlKind::Static, x, row, labelWidth + valueWidth, 21, "S_ST_LAMA"});
            row += kRowStep;
        }
        const int top = shown ? row : y;   // hidden rows lie under the first one
        const int label = kLabelBase + static_cast<int>(i);
        // A check field is a single check box across the label and value width, with no label or
        // unit control at its index.
        if (f.kind == SetValueKind::Check) {
            table.push_back({f.controlId, ControlKind::CheckBox, x, top, labelWidth + valueWidth, 21, f.labelKey});
        } else {
            table.push_back({label, ControlKind::Static, x, top + 2, labelWidth - 4, 20, f.Label(variant)});
            // Index fields become combo boxes only in an editable layout; otherwise they are edit
            // controls.
            const bool combo = editable && (f.kind == SetValueKind::Index || f.kind == SetValueKind::IndexPlus1);
            table.push_back({f.controlId, combo ? ControlKind::ComboBox : ControlKind::Edit, x + labelWidth, top,
                             valueWidth, 22, ""});
            // The unit sits 4 px right of the value with empty text, which FillSetLabels fills
            // later.
            table.push_back({kUnitBase + static_cast<int>(i), ControlKind::Static, x + labelWidth + valueWidth + 4,
                             top + 2, kUnitWidth, 20, ""});
        }
        // Hidden rows do not advance, so shown rows pack without gaps. With five shown rows plus
        // the heading from y = 10, the bottom is 10 + 6 × 23 = 148.
        if (shown) row += kRowStep;
    }
    return row;
}

} // namespace

// With no global settings, a static default-constructed set is returned, so callers always get a
// reference.
const MachineSettings& ProfileSettings() {
    static const MachineSettings empty;
    return g_pSettings != nullptr ? *g_pSettings : empty;
}

SetLayout EditDialogLayout(int variant) {
    using namespace parprof;
    SetLayout l;
    // Six pictures form two columns, 80 px apart, and rows 76 px apart from (12, 8), each 70
    // square: i = 3 lands at (92, 84).
    for (int i = 0; i < 6; ++i) l.pictures.push_back({kPictures[i], 12 + (i % 2) * 80, 8 + (i / 2) * 76, 70, 70});
    const int bottom = AddRows(l.controls, variant, 180, 10, 222, 150, true);
    l.controls.push_back({kNotInForce, ControlKind::Static, 180, bottom + 2, 440, 40, "S_PROF_NOT_IN_FORCE"});
    // Width is the rows' x, plus label, value, a 4 px gap and the unit, plus an 8 px margin: 644.
    l.width = 180 + 222 + 150 + 4 + kUnitWidth + 8;
    // Height is at least 400, or 50 below the rows so the 40-pixel notice fits. OK and Cancel are
    // placed from this height, 70 and 36 above it.
    l.height = std::max(bottom + 50, 400);
    l.controls.push_back({kTakePliers, ControlKind::PushButton, 8, 246, 164, 28, "B_ACQ_PAR"});
    l.controls.push_back({kTakeVices, ControlKind::PushButton, 8, 280, 164, 28, "B_MOTCLAMPS"});
    l.controls.push_back({kOk, ControlKind::DefPushButton, 8, l.height - 70, 164, 28, "B_OK"});
    l.controls.push_back({kCancel, ControlKind::PushButton, 8, l.height - 36, 164, 28, "B_ANNULLA"});
    return l;
}

SetLayout SetsDialogLayout(int variant) {
    using namespace parprof;
    SetLayout l;
    l.controls = {
        {kLabelSeries, ControlKind::Static, 8, 8, 140, 20, "S_SERIE"},
        {kSeries, ControlKind::ComboBox, 8, 30, 140, 24, ""},
        {kLabelCode, ControlKind::Static, 8, 60, 140, 20, "S_CODICE"},
        {kCodes, ControlKind::ListBox, 8, 82, 140, 300, ""},
        {kNew, ControlKind::PushButton, 156, 280, 106, 28, "B_NEW"},
        {kEdit, ControlKind::PushButton, 270, 280, 106, 28, "B_EDIT"},
        {kCopy, ControlKind::PushButton, 156, 314, 106, 28, "B_COPY"},
        {kDelete, ControlKind::PushButton, 270, 314, 106, 28, "B_DEL"},
        {kImport, ControlKind::PushButton, 156, 354, 220, 28, "B_IMPORTA_DEFPRO"},
        {kOk, ControlKind::DefPushButton, 156, 394, 220, 28, "B_OK"},
    };
    // The six pictures form one row, 37 px apart and 34 square, above the buttons.
    for (int i = 0; i < 6; ++i) l.pictures.push_back({kPictures[i], 156 + i * 37, 236, 34, 34});
    const int bottom = AddRows(l.controls, variant, 388, 10, 226, 150, false);
    l.controls.push_back({kNotInForce, ControlKind::Static, 388, bottom + 2, 440, 40, "S_PROF_NOT_IN_FORCE"});
    l.width = 388 + 226 + 150 + 4 + kUnitWidth + 8;
    l.height = std::max(bottom + 50, 432);
    return l;
}

// The first field's control sets the height. Without it nothing changes. Only direct-child combo
// boxes are resized, and they keep their widths.
void MatchComboHeights(CResizeDialog* dialog) {
    const QWidget* edit = dialog->Control(ProfileSetFields().front().controlId);
    if (edit == nullptr) return;
    for (QComboBox* combo : dialog->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly))
        combo->resize(combo->width(), edit->height());
}

void AddPictures(CResizeDialog* dialog, const std::vector<PicturePlace>& places, int variant) {
    for (std::size_t i = 0; i < places.size(); ++i) {
        const PicturePlace& p = places[i];
        // Picture i gets ProfileSetPicture(i), with the dialog as its Qt parent.
        auto* picture = new CPictureStatic(dialog, ProfileSetPicture(static_cast<int>(i)));
        picture->setObjectName(QStringLiteral("id_%1").arg(p.id));
        picture->setGeometry(p.x, p.y, p.width, p.height);
        // On variant 0 the sixth picture is hidden.
        if (i == 5 && variant == 0) picture->hide();
    }
}

void FillSetLabels(CResizeDialog* dialog, int variant) {
    using namespace parprof;
    const std::vector<ProfileSetField>& fields = ProfileSetFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ProfileSetField& f = fields[i];
        const bool shown = f.OnVariant(variant);
        QWidget* value = dialog->Control(f.controlId);
        QWidget* label = dialog->Control(kLabelBase + static_cast<int>(i));
        if (auto* check = qobject_cast<QAbstractButton*>(value)) check->setText(ToQt(MsgString(f.labelKey)));
        if (auto* text = qobject_cast<QLabel*>(label)) text->setText(ToQt(MsgString(f.Label(variant))));
        QWidget* unit = dialog->Control(kUnitBase + static_cast<int>(i));
        // The unit key depends on the current unit system. A null key leaves the unit text empty
        // and the unit hidden.
        const char* unitKey = SetFieldUnitKey(f, GetUnitSystem());
        if (auto* text = qobject_cast<QLabel*>(unit)) text->setText(unitKey != nullptr ? ToQt(MsgString(unitKey)) : QString());
        if (value != nullptr) value->setVisible(shown);
        if (label != nullptr) label->setVisible(shown);
        if (unit != nullptr) unit->setVisible(shown && unitKey != nullptr);
    }
    // These controls were built with their message key as text. Reading that text back and looking
    // it up puts the message in its place, so this relies on the text still being the key from the
    // table.
    const int keyed[] = {kLabelSeries, kLabelCode, kGroupBlade, kNew, kEdit, kCopy, kDelete, kImport, kOk, kCancel,
                         kTakePliers, kTakeVices, kNotInForce};
    for (int id : keyed) {
        QWidget* w = dialog->Control(id);
        // Ids absent from the dialog being filled, such as Cancel in the sets dialog, are skipped.
        if (w == nullptr) continue;
        const std::string key = FromQt(w->property("text").toString());
        w->setProperty("text", ToQt(MsgString(key.c_str())));
    }
    // The not-in-force notice wraps its text and starts hidden.
    if (auto* notice = qobject_cast<QLabel*>(dialog->Control(kNotInForce))) {
        notice->setWordWrap(true);
        notice->hide();
    }
    // The pliers button shows on every variant but 0, the vices button only on variant 2.
    if (QWidget* w = dialog->Control(kTakePliers)) w->setVisible(variant != 0);
    if (QWidget* w = dialog->Control(kTakeVices)) w->setVisible(variant == 2);
}

} // namespace ui
