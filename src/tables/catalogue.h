#pragma once

// The ten record tables of the program, with their record layouts, keys and keyed
// shortcuts. Layouts keep the field order and kinds of the table files; reference fields
// are native pointers (8 bytes), so the record sizes are those that the compiler gives
// the structs below (quoted next to each; the padding bytes are zero in every buffer).
// Line numbers and columns are wider than 16 and 8 bits so that files of any length and
// lines of 255 characters (whose end lies at column 256) are addressed exactly.

#include <array>
#include <cstdint>
#include <string_view>

#include "tables/native_entry.h"
#include "tables/real_image.h"
#include "tables/record_table.h"
#include "tables/short_string.h"
#include "tables/text_ref.h"

namespace tarnwell {

// Names of routines, variables, parameters and labels are kept in capitals and cut to
// this width, both where they are stored and where they are looked up.
constexpr std::size_t nameWidth = 30;
using Name = ShortString<nameWidth>;

// Compares two integer key fields; negative, zero or positive.
template <class Number>
constexpr int compareNumber(Number stored, Number probe) {
  return stored < probe ? -1 : (probe < stored ? 1 : 0);
}

// CODE: one record per line of the loaded command file.
// Layout: marker 2, lineNumber 4, text 16 (reference) = 24 bytes.
struct LineRecord {
  std::int16_t marker;      // -1 in every stored record (key 1)
  std::int32_t lineNumber;  // 1 for the first line of the file (key 2, signed)
  TextRef text;             // the line's text, held by the interpreter

  static int compareKeys(const LineRecord& stored, const LineRecord& probe) {
    if (int c = compareNumber(stored.marker, probe.marker)) return c;
    return compareNumber(stored.lineNumber, probe.lineNumber);
  }
};

// LBL: one record per label line.
// Layout: marker 2, labelName 31, routineName 31, lineNumber 4 = 68 bytes.
struct LabelRecord {
  std::int16_t marker;            // -1 (key 1)
  Name labelName;      // the label, uppercased, without its colon (key 2)
  Name routineName;    // routine open at the label's line, or empty (key 3)
  std::int32_t lineNumber;        // line of the label

  static int compareKeys(const LabelRecord& stored, const LabelRecord& probe) {
    if (int c = compareNumber(stored.marker, probe.marker)) return c;
    if (int c = compareText(stored.labelName.view(), probe.labelName.view())) return c;
    return compareText(stored.routineName.view(), probe.routineName.view());
  }
};

// Kinds of routine in PRC.
enum class RoutineKind : std::uint8_t {
  CommandFile = 0,      // lines of the command file
  Native = 1,           // a native function, run through its NativeEntry
  SystemProcedure = 3,  // a native that reads its own arguments (executeSystemProcedure)
};

// PRC: routines of the command file, native functions and system procedures.
// Layout: marker 2, name 31, parameterCount 2, line 4, column 2, resultType 2, kind 1,
// reserved 31, entry 8, procedureNumber 2 = 88 bytes.
struct RoutineRecord {
  std::int16_t marker;           // -1 (key 1)
  Name name;          // name, uppercased (key 2)
  std::int16_t parameterCount;   // -1 for a command-file routine whose header is unparsed
  std::int32_t line;             // line of the header, later of the body's start
  std::uint16_t column;          // column belonging to `line`
  std::int16_t resultType;       // ValueType of the result; 0 for none
  RoutineKind kind;              // what runs the routine
  Name reserved;      // reserved; no operation sets or reads it
  const NativeEntry* entry;      // the bound handler of a native function or system procedure
  std::int16_t procedureNumber;  // the native's number, counted in the order of registration

  static int compareKeys(const RoutineRecord& stored, const RoutineRecord& probe) {
    if (int c = compareNumber(stored.marker, probe.marker)) return c;
    return compareText(stored.name.view(), probe.name.view());
  }
};

// VAR: global variables and the locals and parameters of active routines.
// Layout: marker 2, level 2, name 31, valueType 2, storage 8, arrayFlag 1, reserved 4,
// reserved 4 = 64 bytes.
struct VariableRecord {
  std::int16_t marker;      // -1 (key 1)
  std::int16_t level;       // -1 for a global, else the activation's scope level (key 2)
  Name name;     // variable name, uppercased (key 3)
  std::int16_t valueType;   // ValueType of the variable
  void* storage;            // the value's storage (for PCHAR the string itself, or null)
  std::uint8_t arrayFlag;   // 0 in every stored record
  std::uint32_t reserved1;  // reserved; no operation sets or reads it
  std::uint32_t reserved2;  // reserved; no operation sets or reads it

  static int compareKeys(const VariableRecord& stored, const VariableRecord& probe) {
    if (int c = compareNumber(stored.marker, probe.marker)) return c;
    if (int c = compareNumber(stored.level, probe.level)) return c;
    return compareText(stored.name.view(), probe.name.view());
  }
};

// LCL: the names of the variables one routine activation created.
// Layout: marker 2, name 31 = 34 bytes.
struct LocalRecord {
  std::int16_t marker;   // -1 (key 1)
  Name name;  // name of a local variable or parameter (key 2)

  static int compareKeys(const LocalRecord& stored, const LocalRecord& probe) {
    if (int c = compareNumber(stored.marker, probe.marker)) return c;
    return compareText(stored.name.view(), probe.name.view());
  }
};

// CMD: the reserved words and their token codes.
// Layout: marker 2, word 21, tokenCode 2 = 26 bytes.
struct WordRecord {
  std::int16_t marker;     // -1 (key 1)
  ShortString<20> word;    // the reserved word, uppercase (key 2)
  std::int16_t tokenCode;  // its token code

  static int compareKeys(const WordRecord& stored, const WordRecord& probe) {
    if (int c = compareNumber(stored.marker, probe.marker)) return c;
    return compareText(stored.word.view(), probe.word.view());
  }
};

// PRM: the parameters of native functions and of parsed routine headers.
// Layout: marker 2, routineName 31, index 1, parameterName 31, valueType 2,
// byReference 1 = 68 bytes.
struct ParameterRecord {
  std::int16_t marker;            // -1 (key 1)
  Name routineName;    // the routine the parameter belongs to (key 2)
  std::uint8_t index;             // 1-based position of the parameter (key 3, unsigned)
  Name parameterName;  // the parameter's name; "A" for native functions
  std::int16_t valueType;         // ValueType of the parameter
  std::uint8_t byReference;       // 1 when the argument must be a variable

  static int compareKeys(const ParameterRecord& stored, const ParameterRecord& probe) {
    if (int c = compareNumber(stored.marker, probe.marker)) return c;
    if (int c = compareText(stored.routineName.view(), probe.routineName.view())) return c;
    return compareNumber(stored.index, probe.index);
  }
};

// LOOP: one record per active WHILE, FOR or REPEAT loop.
// Layout: marker 2, loopKey 2, loopKind 2, startLine 4, startColumn 2, exitLine 4,
// exitColumn 2, limit 6, step 6, controlName 31, controlLevel 2 = 64 bytes.
struct LoopRecord {
  std::int16_t marker;         // -1 (key 1)
  std::int16_t loopKey;        // the loop counter when the loop began (key 2, signed)
  std::int16_t loopKind;       // token code of the opening word: WHILE, FOR or REPEAT
  std::int32_t startLine;      // line where each iteration starts
  std::uint16_t startColumn;   // column of that position
  std::int32_t exitLine;       // line behind the loop's end word; 0 until learned
  std::uint16_t exitColumn;    // column of that position
  RealImage limit;             // FOR: the limit
  RealImage step;              // FOR: the step
  Name controlName; // FOR: the control variable's name
  std::int16_t controlLevel;   // FOR: the control variable's level in VAR

  static int compareKeys(const LoopRecord& stored, const LoopRecord& probe) {
    if (int c = compareNumber(stored.marker, probe.marker)) return c;
    return compareNumber(stored.loopKey, probe.loopKey);
  }
};

// FILE: one record per file collected for a run. Directory and names are references
// into texts the host keeps for the run, so one directory string serves all its files.
// Layout: marker 2, directory 16, baseName 16, extension 16, attributes 1,
// timestamp 4, size 8 = 72 bytes.
struct FileRecord {
  std::int16_t marker;       // -1 (key 1)
  TextRef directory;         // full directory path ending in "/" (key 2)
  TextRef baseName;          // file name without extension (key 3)
  TextRef extension;         // extension without the dot (key 4)
  std::uint8_t attributes;   // attribute byte: read-only 0x01, hidden 0x02, archive 0x20
  std::int32_t timestamp;    // DOS packed date (high 16 bits) and time (low 16 bits)
  std::int64_t size;         // size in bytes

  static int compareKeys(const FileRecord& stored, const FileRecord& probe) {
    if (int c = compareNumber(stored.marker, probe.marker)) return c;
    if (int c = compareText(stored.directory.view(), probe.directory.view())) return c;
    if (int c = compareText(stored.baseName.view(), probe.baseName.view())) return c;
    return compareText(stored.extension.view(), probe.extension.view());
  }
};

// FMSK: the file masks of one run, in the order they were given.
// Layout: marker 2, number 2, mask 16, recursive 1 = 24 bytes.
struct MaskRecord {
  std::int16_t marker;      // -1 (key 1)
  std::uint16_t number;     // sequence number of the mask (key 2, unsigned)
  TextRef mask;             // the mask, a path with wildcards, uncut
  std::uint8_t recursive;   // 1 when subdirectories are searched too

  static int compareKeys(const MaskRecord& stored, const MaskRecord& probe) {
    if (int c = compareNumber(stored.marker, probe.marker)) return c;
    return compareNumber(stored.number, probe.number);
  }
};

class CodeTable : public RecordTable<LineRecord> {
 public:
  CodeTable() : RecordTable("CODE") {}
  bool findLine(std::int32_t lineNumber) { current().lineNumber = lineNumber; return find(); }
  void insertLine(std::int32_t lineNumber) { current().lineNumber = lineNumber; insertRecord(); }
};

class LabelTable : public RecordTable<LabelRecord> {
 public:
  LabelTable() : RecordTable("LBL") {}
};

class RoutineTable : public RecordTable<RoutineRecord> {
 public:
  RoutineTable() : RecordTable("PRC") {}
  bool findByName(std::string_view name) { current().name.assign(name); return find(); }
};

class VariableTable : public RecordTable<VariableRecord> {
 public:
  VariableTable() : RecordTable("VAR") {}
  bool findVariable(std::int16_t level, std::string_view name) {
    current().level = level;
    current().name.assign(name);
    return find();
  }
  bool removeVariable(std::int16_t level, std::string_view name) {
    current().level = level;
    current().name.assign(name);
    return remove();
  }
};

class LocalTable : public RecordTable<LocalRecord> {
 public:
  LocalTable() : RecordTable("LCL") {}
  void insertWithName(std::string_view name) { current().name.assign(name); insertRecord(); }
};

class WordTable : public RecordTable<WordRecord> {
 public:
  WordTable() : RecordTable("CMD") {}
  bool findByName(std::string_view word) { current().word.assign(word); return find(); }
  void insertWithName(std::string_view word) { current().word.assign(word); insertRecord(); }
};

class ParameterTable : public RecordTable<ParameterRecord> {
 public:
  ParameterTable() : RecordTable("PRM") {}
  bool findParameter(std::string_view routineName, std::uint8_t index) {
    current().routineName.assign(routineName);
    current().index = index;
    return find();
  }
};

class LoopTable : public RecordTable<LoopRecord> {
 public:
  LoopTable() : RecordTable("LOOP") {}
  bool findByKey(std::int16_t key) { current().loopKey = key; return find(); }
  bool removeByKey(std::int16_t key) { current().loopKey = key; return remove(); }
};

class FileTable : public RecordTable<FileRecord> {
 public:
  FileTable() : RecordTable("FILE") {}
};

class MaskTable : public RecordTable<MaskRecord> {
 public:
  MaskTable() : RecordTable("FMSK") {}
  bool findByNumber(std::uint16_t number) { current().number = number; return find(); }
  void insertWithNumber(std::uint16_t number) { current().number = number; insertRecord(); }
};

}  // namespace tarnwell
