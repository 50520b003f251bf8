#include "kxevalui/Editing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

#include "kxevalui/Widgets.h"

namespace kxeval {

namespace {

class TypingLimit : public QValidator {
public:
    TypingLimit(QLineEdit* box, int characters) : QValidator(box), box_(box), characters_(characters) {}

    State validate(QString& input, int& /*pos*/) const override
    {
        // A text set from code may be longer; shortening it stays possible.
        if (input.size() <= characters_ || input.size() < box_->text().size())
            return Acceptable;
        return Invalid;
    }

private:
    QLineEdit* box_;
    int characters_;
};

}  // namespace

QComboBox* makeEditableList(QWidget* parent, const char* name, const std::vector<std::string>& items)
{
    QComboBox* list = makeList(parent, name, items);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setCompleter(nullptr);
    // Qt selects the entry matching the typed text when the box loses focus.
    QObject::disconnect(list->lineEdit(), &QLineEdit::editingFinished, list, nullptr);
    list->setCurrentIndex(-1);
    return list;
}

void limitTyping(QLineEdit* box, int characters) { box->setValidator(new TypingLimit(box, characters)); }

}  // namespace kxeval
