// The computer player's tracer: it receives what the computer player would explain about its
// reasoning (the texts of the options and criteria it rates, their grades and scores). This
// program keeps, shows and writes none of it; the callers still form their texts, so a build that
// wants to watch the reasoning only has to give these operations bodies.
#pragma once

#include "mfc/MfcString.h"

class CAITracer
{
public:
    // Called at the end of every decision block.
    void Reset() {}
    // One 32-bit value: a block number, a small count or the score of a listed option.
    void Note(float value) { (void)value; }
    // The description of the option about to be rated.
    void Trace(const char* text) { (void)text; }
    // A criterion's text and the grade it gave.
    void TraceGrade(const char* text, int grade)
    {
        (void)text;
        (void)grade;
    }
    // Called before one item is rated.
    void BeginItem() {}
    // The text gathered for the current item: always empty.
    CString GetItemText() const { return CString(); }
    // Fills the two texts of the advice display; leaves both as they are.
    void GetSummary(CString& first, CString& second) const
    {
        (void)first;
        (void)second;
    }
};
