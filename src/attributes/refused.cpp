/*
 * Maps a refusal's reason to its message box text, and keeps that text, with any detail after ":
 * ", as the what() string.
 */
#include "attributes/refused.h"

namespace attributes {

Refused::Refused(Reason reason, QString detail) : reason_(reason), detail_(std::move(detail)) {
    what_ = (message() + (detail_.isEmpty() ? QString() : QStringLiteral(": ") + detail_)).toStdString();
}

QString Refused::message() const {
    switch (reason_) {
    case Reason::ThemeGone: return QString::fromUtf16(ThemeGoneMessage);
    case Reason::NotNumeric: return QString::fromUtf16(NotNumericMessage);
    // All condition reasons land here and share one message.
    default: return QString::fromUtf16(ConditionMessage);
    }
}

}  // namespace attributes
