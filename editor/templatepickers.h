#pragma once

class QDateEdit;
class QDateTimeEdit;

// The date and time pickers of the dialog templates, made of Qt's date and time edits.

// A date picker with the long date format and a calendar that drops down right-aligned with
// it (kept on the screen). It shows the user's long date format where every date fits the
// picker's width; without its weekday, or else in the short format, where it does not, so
// that no date is shown cut off. Its fields wrap around with the arrow keys. Call it once the
// picker has its font and its geometry.
void SetUpLongDatePicker(QDateEdit *picker);

// Makes a date or time picker one tab stop: Tab and Shift+Tab move on to the next or previous
// control instead of stepping through the picker's fields, which the arrow keys reach.
void MakeOneTabStop(QDateTimeEdit *picker);
