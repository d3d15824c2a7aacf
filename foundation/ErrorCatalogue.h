// The error numbers Sortivo raises and meets, with VB's standard English texts: one
// catalogue for the foundation, the automation layer, the script engine and everything
// above. Everything here is constant and may be used from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

namespace err {
// Sortivo's own numbers.
inline constexpr std::int32_t kGeneral = 1;      // source names the procedure or area
inline constexpr std::int32_t kScript = 4001;    // script compile or runtime error
inline constexpr std::int32_t kXmlParse = 4002;  // XML that does not parse
inline constexpr std::int32_t kFileNotAnswering = 4003;  // a file the system gives no answer for (a share that stopped)
inline constexpr std::int32_t kNonNumeric = static_cast<std::int32_t>(0x80040003u);  // a setting is not a number
inline constexpr std::int32_t kXmlDom = static_cast<std::int32_t>(0x80004005u);      // the XML DOM refuses an operation
inline constexpr std::int32_t kParamNotFound = static_cast<std::int32_t>(0x80020004u);  // an omitted argument

// VB's run-time errors.
inline constexpr std::int32_t kInvalidCall = 5;           // "Invalid procedure call or argument"
inline constexpr std::int32_t kOverflow = 6;              // "Overflow"
inline constexpr std::int32_t kOutOfMemory = 7;           // "Out of memory"
inline constexpr std::int32_t kSubscriptOutOfRange = 9;   // "Subscript out of range"
inline constexpr std::int32_t kArrayFixed = 10;           // "This array is fixed or temporarily locked"
inline constexpr std::int32_t kDivisionByZero = 11;       // "Division by zero"
inline constexpr std::int32_t kTypeMismatch = 13;         // "Type mismatch"
inline constexpr std::int32_t kUserInterrupt = 18;        // "User interrupt occurred"
inline constexpr std::int32_t kOutOfStack = 28;           // "Out of stack space"
inline constexpr std::int32_t kSubNotDefined = 35;        // "Sub or Function not defined"
inline constexpr std::int32_t kInternal = 51;             // "Internal error"
inline constexpr std::int32_t kObjectNotSet = 91;         // "Object variable not set"
inline constexpr std::int32_t kForNotInit = 92;           // "For loop not initialized"
inline constexpr std::int32_t kInvalidUseOfNull = 94;     // "Invalid use of Null"
inline constexpr std::int32_t kNotAnArray = 343;          // "Object not an array"
inline constexpr std::int32_t kObjectRequired = 424;      // "Object required"
inline constexpr std::int32_t kCantCreate = 429;          // "ActiveX component can't create object"
inline constexpr std::int32_t kNoSuchMember = 438;        // "Object doesn't support this property or method"
inline constexpr std::int32_t kWrongArgCount = 450;       // "Wrong number of arguments or invalid property assignment"
inline constexpr std::int32_t kNotCollection = 451;       // "Object not a collection"
inline constexpr std::int32_t kDuplicateKey = 457;        // "This key is already associated with an element of this collection"
inline constexpr std::int32_t kUndefined = 500;           // "Variable is undefined"
inline constexpr std::int32_t kIllegalAssign = 501;       // "Illegal assignment"
inline constexpr std::int32_t kInvalidReference = 505;    // "Invalid or unqualified reference"
inline constexpr std::int32_t kClassNotDefined = 506;     // "Class not defined"
inline constexpr std::int32_t kNameRedefined = 1041;      // "Name redefined"

// VBScript's compile errors.
inline constexpr std::int32_t kSyntax = 1002;
inline constexpr std::int32_t kExpectedLParen = 1005;
inline constexpr std::int32_t kExpectedRParen = 1006;
inline constexpr std::int32_t kExpectedIdent = 1010;
inline constexpr std::int32_t kExpectedEquals = 1011;
inline constexpr std::int32_t kExpectedIf = 1012;
inline constexpr std::int32_t kExpectedTo = 1013;
inline constexpr std::int32_t kExpectedEnd = 1014;
inline constexpr std::int32_t kExpectedFunction = 1015;
inline constexpr std::int32_t kExpectedSub = 1016;
inline constexpr std::int32_t kExpectedThen = 1017;
inline constexpr std::int32_t kExpectedWend = 1018;
inline constexpr std::int32_t kExpectedLoop = 1019;
inline constexpr std::int32_t kExpectedNext = 1020;
inline constexpr std::int32_t kExpectedCase = 1021;
inline constexpr std::int32_t kExpectedSelect = 1022;
inline constexpr std::int32_t kExpectedExpression = 1023;
inline constexpr std::int32_t kExpectedStatement = 1024;
inline constexpr std::int32_t kExpectedEos = 1025;
inline constexpr std::int32_t kExpectedInteger = 1026;
inline constexpr std::int32_t kExpectedWhileUntil = 1027;
inline constexpr std::int32_t kExpectedWhileUntilEos = 1028;
inline constexpr std::int32_t kExpectedWith = 1029;
inline constexpr std::int32_t kInvalidNumber = 1031;
inline constexpr std::int32_t kInvalidChar = 1032;
inline constexpr std::int32_t kUnterminatedString = 1033;
inline constexpr std::int32_t kInvalidExit = 1039;
inline constexpr std::int32_t kInvalidForVar = 1040;
inline constexpr std::int32_t kParensInSubCall = 1044;
inline constexpr std::int32_t kExpectedLiteral = 1045;
inline constexpr std::int32_t kExpectedIn = 1046;
inline constexpr std::int32_t kUnexpectedNext = 1055;
}  // namespace err

// The standard English text of an error number, as VB and VBScript give it; "Unknown runtime
// error" for a number the catalogue has no text for.
std::string ErrorDescription(std::int32_t number);

}  // namespace sv
