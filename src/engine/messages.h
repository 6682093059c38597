#pragma once

// The texts of the script errors: every message the reader, the plans and the check of
// a command file report, each written here once, exactly as the user sees it after
// "Error recieved : " (the misspellings are the system's own and stay). A place that
// reports names its text from this table and never spells one itself.
//
// The table is a set of named string_view constants rather than an enum with a table of
// texts: the places that report hand their message on as a string_view (the store
// rule's StoreMessages, a plan's node, a failure of the check), so a constant is already
// what they carry, and nothing is looked up, on the hot path or anywhere, until a report
// is written. A constant is named after its text, misspelling included ("Varaible"
// gives varaible...), so that a place shows which of two near-alike texts it reports;
// where two texts differ only in case, the name tells which places use which.
//
// The arithmetic errors raised by REAL itself are written with it, in values/real.h,
// below the engine; the one of them that the engine raises too is named here from there.

#include <string_view>

#include "values/real.h"

namespace tarnwell::message {

// --- The report and the messages built around a word or a place ----------------------
inline constexpr std::string_view reportLine = "Interpreter Error on line ";  // then the line
inline constexpr std::string_view reportOffset = " offset ";                  // then the column
inline constexpr std::string_view reportReceived = "\nError recieved : ";     // then the message
inline constexpr std::string_view expectedAfterToken = " Expected!";          // after the missing token
inline constexpr std::string_view alreadyDefined = " Already defined";        // after the name declared again
inline constexpr std::string_view typeMismatchBeforeToken = "Type Mismatch - ";  // before the token's text
inline constexpr std::string_view procedureBeforeName = "Procedure ";            // a hook the file lacks
inline constexpr std::string_view notDefinedAfterName = " not defined.";
inline constexpr std::string_view illegalStatementAtLine = "Illegal Statement at line ";  // then the line
inline constexpr std::string_view illegalStatementOffset = ", offset ";                   // then the column
inline constexpr std::string_view errorReadingFile = "Error Reading File : ";             // then the file

// --- Tokens -----------------------------------------------------------------------------
inline constexpr std::string_view improperPlaceForPeriod = "Improper place for \".\"";
inline constexpr std::string_view multipleExponents = "Multiple E characters are not allowed";
inline constexpr std::string_view stringNotTerminated = "String is not terminated on line";
inline constexpr std::string_view remarkNotClosed = "Remark not closed before EOF";
inline constexpr std::string_view unbalancedPushPop = "Internal : Unbalanced Push/Pop Pos";

// --- Expressions --------------------------------------------------------------------------
inline constexpr std::string_view typeMismatch = "Type Mismatch";
inline constexpr std::string_view functionTypeMismatch = "Function Type Mismatch";
inline constexpr std::string_view variableTypeMismatch = "Variable Type Mismatch";
// A condition's word is a variable, but not a BOOLEAN.
inline constexpr std::string_view varaibleTypeMismatch = "Varaible Type Mismatch";
inline constexpr std::string_view typeMismatchExpectingNumeric = "Type Mismatch, expecting numeric value";
inline constexpr std::string_view expectingClosingParenthesis = "Expecting \")\" character";
inline constexpr std::string_view expectingBooleanExpression = "Expecting a boolean expression";
inline constexpr std::string_view stringExpressionExpected = "String Expression Expected";
inline constexpr std::string_view pointerExpressionExpected = "Pointer Expression Expected";
inline constexpr std::string_view stringOrNumericExpressionExpected = "String/Numeric Expression expected";
// A comparison of numbers or strings lacks its operator.
inline constexpr std::string_view operatorExpected = "Operator Expected";
// A comparison of pointers lacks its operator (= or <>).
inline constexpr std::string_view pointerOperatorExpected = "Operator expected";
inline constexpr std::string_view integerOverflow = "Integer overflow";
inline constexpr std::string_view divisionByZero = realDivisionByZero;

// --- Values stored: a CHAR given a text of another length, by the store that refuses it --
// An argument of a call, a FUNCTION's result.
inline constexpr std::string_view charValueExpected = "Char value expected";
// An assignment.
inline constexpr std::string_view assignedCharExpected = "Char Value Expected";
// A declaration's initial value.
inline constexpr std::string_view initialCharExpected = "Character value expected";
// A declaration's initial value that is no value of its type.
inline constexpr std::string_view errorInValue = "Error in Value";
inline constexpr std::string_view errorInPointerValue = "Error in pointer value";

// --- Variables and types ------------------------------------------------------------------
inline constexpr std::string_view variableExpected = "Variable Expected";
// A by-reference argument of a built-in function is no variable.
inline constexpr std::string_view varaibleExpected = "Varaible Expected";
inline constexpr std::string_view fileVariableExpected = "File Variable Expected";
inline constexpr std::string_view fileVaraibleExpected = "File Varaible Expected";
inline constexpr std::string_view cannotReadVariableType = "Can not read this variable type";
inline constexpr std::string_view unknownType = "Unknown Type";
inline constexpr std::string_view endVarExpected = "EndVar Expected";

// --- Calls ----------------------------------------------------------------------------------
inline constexpr std::string_view functionExecutionFailed = "Function Execution Failed";
inline constexpr std::string_view callStackOverflow = "Call stack overflow";

// --- Blocks and routines ------------------------------------------------------------------
inline constexpr std::string_view endIfExpected = "Endif Expected";
inline constexpr std::string_view endSwitchExpected = "EndSwitch Expected";
inline constexpr std::string_view endForExpected = "EndFor Expected";
inline constexpr std::string_view endWhileExpected = "EndWhile (WEND) Expected";
inline constexpr std::string_view toOrDowntoExpected = "To/Downto Expected";
inline constexpr std::string_view lastWasNotWhile = "Unbalanced loop/call - Last was not While!";
inline constexpr std::string_view lastWasNotFor = "Unbalanced loop/call - Last was not For!";
inline constexpr std::string_view lastWasNotRepeat = "Unbalanced loop/call - Last was not Repeat!";
inline constexpr std::string_view continueOutsideLoop = "Continue does not recognize loop type";
inline constexpr std::string_view loopStackOverflow = "Loop stack overflow";
inline constexpr std::string_view routineEndWithoutRoutine = "Routine End, with no routine defined !";
inline constexpr std::string_view nestedRoutine = "Can not nest routines !";

}  // namespace tarnwell::message
