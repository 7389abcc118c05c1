#include "script/ActionCodes.h"

namespace calvora {

namespace {

const char* typeCaption(int code) {
    switch (code) {
    case 0:
        return "<Answer Phone>";
    case 1:
    case 9999:
        return "<Hangup>";
    case 2:
        return "<Play Greeting>";
    case 3:
        return "<Get 1 Digit>";
    case 4:
        return "<Supervised Transfer>";
    case 5:
        return "<Dial Number>";
    case 7:
        return "<Delay>";
    case 8:
        return "<Leave Message>";
    case 9:
        return "<Process Mailbox>";
    case 10:
        return "<Get Digits>";
    case 11:
        return "<Ask & Check Mailbox Number>";
    case 12:
        return "<Ask & Check Password>";
    case 13:
        return "<Date/Time Select>";
    case 14:
        return "<TimeStamp>";
    case 15:
        return "<Record Greeting>";
    case 16:
        return "<Set Variable Value>";
    case 17:
        return "<Change Variable Value>";
    case 18:
        return "<Variable Select>";
    case 19:
        return "<Label>";
    case 20:
        return "<Go To Label>";
    case 21:
        return "<Play Digits>";
    case 22:
        return "<Receive Fax>";
    case 23:
        return "<SQL Query>";
    case 24:
        return "<Modem Transfer>";
    case 25:
        return "<Recognize Speech>";
    }
    return nullptr;
}

const char* outcomeCaption(int code) {
    switch (code) {
    case 300:
        return "<IF None Digits>";
    case 311:
        return "<IF Digit = *>";
    case 312:
        return "<IF Digit = #>";
    case 313:
        return "<IF Digit is invalid>";
    case 400:
    case 2400:
        return "<Answered>";
    case 401:
    case 2402:
        return "<Not Answered>";
    case 402:
    case 2401:
        return "<Busy>";
    case 800:
    case 900:
    case 2200:
        return "<IF Mailbox Number is Invalid>";
    case 1100:
        return "<Mailbox does Exist>";
    case 1101:
        return "<Mailbox does not Exist>";
    case 1200:
        return "<Password is Correct>";
    case 1201:
        return "<Password is Incorrect>";
    case 1300:
        return "<IF Time is Correct>";
    case 1800:
        return "<IF Value is Correct>";
    case 2403:
        return "<Rejected>";
    }
    return nullptr;
}

} // namespace

QString GetActionCaption(int16_t actionType) {
    if (actionType >= 301 && actionType <= 310)
        return QStringLiteral("<IF Digit = %1>").arg((actionType - 300) % 10);
    const char* caption = typeCaption(actionType);
    if (!caption)
        caption = outcomeCaption(actionType);
    return caption ? QString::fromLatin1(caption) : QStringLiteral("<>");
}

} // namespace calvora
