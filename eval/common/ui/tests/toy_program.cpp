/*
 * Builds a small evaluation program on the shared layer: a four-register layout, the constants
 * describing the program, and one front-panel frame. The model is made from the layout, and a
 * number typed in the level entry goes into the model before the registers are assembled again.
 * Start-up runs the other way, from the model's power-on values to the entry. The frame has to be
 * added before the front panel is initialised, since that step writes to the entry the frame
 * created.
 */
#include "toy_program.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "kxevalui/Editing.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Widgets.h"

namespace toyeval {

const kxeval::RegisterLayout& toyLayout()
{
    static const kxeval::RegisterLayout l = [] {
        kxeval::RegisterLayout t;
        t.shape = {24, 2, 4};
        // Rows follow the order of ToyField. Fields start at bit 2 or above, clear of the address:
        // in R0 the level takes 10 bits from bit 2 and the mode 12 bits from bit 12, which fills
        // the word up to bit 23.
        t.fields = {
            {"R0 level field", 0, 2, 10, 0x155, kxeval::FieldKind::Int32},
            {"R0 mode field", 0, 12, 12, 0xABC, kxeval::FieldKind::Int32},
            {"R1 divider field", 1, 2, 22, 0x2A, kxeval::FieldKind::Int32},
            {"R2 power field", 2, 8, 16, 0xFFFF, kxeval::FieldKind::Int32},
            {"R3 test field", 3, 2, 1, 1, kxeval::FieldKind::Int16},
        };
        return t;
    }();
    return l;
}

ToyProgram::ToyProgram() : model_(toyLayout()) {}

const kxeval::ProgramConstants& ToyProgram::constants() const
{
    static const kxeval::ProgramConstants c = [] {
        kxeval::ProgramConstants k;
        k.title = "Toy Evaluation Software";
        k.deviceName = "TOY24";
        k.boardList = {"Toy board (Parallel Port)", "Toy board (USB)"};
        // Kinds pair with the names in boardList by position.
        k.boardKinds = {kxeval::BoardKind::ParallelPort, kxeval::BoardKind::Usb};
        k.portBoard = kxeval::PortBoard::Transmitter;
        for (int r = 0; r < 4; ++r) {
            const std::string n = std::to_string(r);
            k.registers.push_back({r, "R" + n, "lblR" + n, "cmdR" + n, "Register " + n, "Register " + n});
        }
        k.assemblyOrder = {3, 2, 1, 0};
        k.updateAllOrder = {0, 1, 2, 3};
        k.updateAllCaption = "Update All";
        k.aboutDescription = "An evaluation tool for the toy chip";
        k.aboutRevision = "REV 1.0";
        return k;
    }();
    return c;
}

void ToyProgram::addFrontPanelFrames(kxeval::EvalMain& main)
{
    QGroupBox* box = main.addFrame(QStringLiteral("Level"), "FrLevel");
    auto* g = new QGridLayout(box);
    // 341 is 0x155, the level's power-on value in the layout.
    txtLevel = kxeval::named(new QLineEdit(QStringLiteral("341"), box), "txtLevel");
    g->addWidget(new QLabel(QStringLiteral("Level"), box), 0, 0);
    g->addWidget(txtLevel, 0, 1);
    main.frames()->addWidget(box, 0, 0);
    // A button the program adds under the board frame after the skeleton made
    // its own controls: Tab still meets it where it is shown.
    cmdRead = kxeval::named(new QPushButton(QStringLiteral("Read Back"), &main), "cmdRead");
    main.boardButtons()->addWidget(cmdRead);
    QObject::connect(cmdRead, &QPushButton::clicked, box,
                     [this] { forms().showWindow(QStringLiteral("frmReadback"), QStringLiteral("Read Back"), true); });
    kxeval::onEntry(txtLevel, "Level", [this] {
        bool ok = false;
        const int v = txtLevel->text().toInt(&ok);
        // Text that is no number fails before the model is touched. A refusal returns early, so
        // the registers are not assembled for it.
        if (!ok || !model_.fields.set(ToyField::R0Level, v)) {
            show({kxeval::entryRefusal("The level is a number from 0 to 1023.", kxeval::MessageIcon::Exclamation)});
            return;
        }
        assembleRegisters();
    });
}

void ToyProgram::initialiseFrontPanel()
{
    model_.fields.resetToPowerOn();
    txtLevel->setText(QString::number(model_.fields.value(ToyField::R0Level)));
}

}  // namespace toyeval
