#pragma once
// Text and number semantics that stored files, tables and the wire rely on.
#include <QByteArray>
#include <QDate>
#include <QString>

namespace calvora {

// Leading number of a text, as the system reads numbers typed by users and stored in settings:
// blanks, tabs and line feeds anywhere are ignored, reading stops at the first character that
// cannot continue the number, "&H" and "&O" prefixes read hex and octal, no number gives 0.
double Val(const QString& text);
// Whole-number value of Val, rounded half to even, clamped to the 32-bit range.
int ValInt(const QString& text);
// True when the whole text, blanks around it aside, reads as one number: an optional sign, digits
// with an optional decimal point and exponent, or "&H"/"&O" with hex or octal digits.
bool IsNumeric(const QString& text);
// Number as text with one leading blank for zero and positive numbers, "-" for negative ones.
QString Str(qint64 number);
QString Str(double number);
// Removes leading and trailing blanks (spaces only; tabs and line breaks stay).
QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);
// Rounds half to even ("banker's rounding"), as the system's integer conversion does.
qint64 RoundHalfEven(double value);
// English three-letter month name: 1 "Jan" .. 12 "Dec"; "" out of range.
QString MonthName3(int month);

// Windows-1252, the code page of every text file and binary text field the system writes.
QByteArray ToCp1252(const QString& text);
QString FromCp1252(const QByteArray& bytes);
// The character of one Windows-1252 byte.
QChar Cp1252Char(unsigned char byte);

// The text without control characters (line breaks and tabs included unless kept), for outside data
// that goes into one line of a file, a log or a command.
QString WithoutControlCharacters(const QString& text, bool keepLineBreaks = false);

// A single-line address "local@domain" of printable characters without blanks, angle brackets or
// a second "@".
bool IsMailAddress(const QString& address);

} // namespace calvora
