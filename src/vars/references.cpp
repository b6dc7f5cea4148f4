/*
 * Turns expressions written by scenario authors into text that EvaluateExpression reads, and
 * computes them. RewriteReferences first rewrites each 名前［式］ into the element name 名前:n:,
 * innermost first, through RewriteSubscripts. SubstituteVariables then replaces each name by its
 * value in parentheses and each full-width digit or operator by its half-width form. Failures
 * travel as error texts inside WorkingText until a caller reports them. ComputeNumber sits on top
 * of this chain, and ExecuteAssignment and ExpandTextReferences both use it. ExpandTextReferences
 * also splices string variable values into displayed text.
 */
#include "vars/references.h"

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "vars/text_builder.h"
#include "vars/variables.h"

namespace kb {
namespace {

// This is the result whenever a rewritten expression outgrows its builder.
const char* const kTooLong = "ERR:計算式が長すぎます"_sj;

struct WideChar {
  std::string_view wide;
  char narrow;
};

// The full-width characters an expression may hold, and what the evaluator
// reads instead.
constexpr WideChar kWideChars[] = {
    {"０"_sj, '0'}, {"１"_sj, '1'}, {"２"_sj, '2'}, {"３"_sj, '3'}, {"４"_sj, '4'}, {"５"_sj, '5'},
    {"６"_sj, '6'}, {"７"_sj, '7'}, {"８"_sj, '8'}, {"９"_sj, '9'}, {"％"_sj, '%'}, {"／"_sj, '/'},
    {"＊"_sj, '*'}, {"－"_sj, '-'}, {"＋"_sj, '+'}, {"（"_sj, '('}, {"）"_sj, ')'}, {"　"_sj, ' '},
};

bool IsHalfWidthOperand(char c) {
  return (c >= '0' && c <= '9') || c == '%' || c == '/' || c == '*' || c == '-' || c == '+' || c == '(' ||
         c == ')' || c == ' ' || c == '\t';
}

bool NarrowOf(std::string_view text, std::size_t pos, char& narrow) {
  // Every full-width entry is two bytes, so a single remaining byte can never match.
  if (pos + 2 > text.size()) return false;
  for (const WideChar& w : kWideChars)
    if (text.compare(pos, 2, w.wide) == 0) {
      narrow = w.narrow;
      return true;
    }
  return false;
}

// Operators and blanks end a name; digits, colons and the full-width space
// do not ("体力2", "配列:3:").
bool EndsName(std::string_view text, std::size_t pos) {
  const char c = text[pos];
  if (c == '\t' || c == ' ' || c == '%' || c == '/' || c == '*' || c == '-' || c == '+' || c == '(' || c == ')')
    return true;
  char narrow;
  return NarrowOf(text, pos, narrow) && narrow != ' ' && !(narrow >= '0' && narrow <= '9');
}

std::size_t CharLength(std::string_view text, std::size_t pos) {
  // A lead byte at the very end of the text counts as one byte, so the name scan never steps past
  // the end.
  return IsSjisLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

WorkingText Undeclared(std::string_view name) {
  // The builder is three working texts long so that the whole name fits before the WorkingText
  // constructor cuts the message.
  TextBuilder<3 * kWorkingTextBytes> error;
  error.Append("ERR:該当する "_sj);
  error.Append(name);
  error.Append(" が宣言されていません"_sj);
  return WorkingText(error.view());  // cut on a character boundary
}

// Replaces bytes [from, to) of text by insert.  False when the result had
// to be cut to fit.
bool Splice(WorkingText& text, std::size_t from, std::size_t to, std::string_view insert) {
  // The builder has room for the kept head, the insert and the kept tail even when each of them is
  // a whole working text.
  TextBuilder<3 * kWorkingTextBytes> spliced;
  spliced.Append(text.view().substr(0, from));
  spliced.Append(insert);
  spliced.Append(text.view().substr(to));
  return text.Set(spliced.view());
}

}  // namespace

WorkingText SubstituteVariables(std::string_view expression) {
  const std::string_view text = UpToNul(expression);
  TextBuilder<kWorkingTextLimit> out;
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    char narrow;
    if (IsHalfWidthOperand(c)) {
      // A tab is read as a space, the same as a half-width or full-width blank.
      out.Append(c == '\t' ? ' ' : c);
      ++pos;
    } else if (NarrowOf(text, pos, narrow)) {
      out.Append(narrow);
      pos += 2;
    } else {
      // A name runs to the next operator or blank, a whole character at a
      // time so that a double-byte character is never split.
      std::size_t end = pos;
      while (end < text.size() && !EndsName(text, end)) end += CharLength(text, end);
      const std::string_view name = text.substr(pos, end - pos);
      const int slot = FindNumericVariable(name);
      // The first undeclared name ends the substitution, and its error text becomes the whole
      // result.
      if (slot < 0) return Undeclared(name);
      // In parentheses, so that a negative value stays a sign after an
      // operator ("2*(-3)").
      out.Append('(');
      // If 体力 holds -5, then "体力*2" becomes "(-5)*2".
      out.AppendNumber(numericVariables.values[static_cast<std::size_t>(slot)]);
      out.Append(')');
      pos = end;
    }
    // This check runs after every step, so a partly built text is never passed on.
    if (out.overflowed()) return WorkingText(kTooLong);
  }
  return WorkingText(out.view());
}

WorkingText RewriteSubscripts(std::string_view expression, std::int32_t* lastSubscript) {
  const std::string_view input = UpToNul(expression);
  // Input that is too long is refused before it is copied.
  if (input.size() > kWorkingTextLimit) return WorkingText(kTooLong);
  TextBuilder<kWorkingTextLimit> work;
  work.Append(input);
  for (;;) {
    const std::string_view text = work.view();
    const std::size_t close = SjisFind(text, "］"_sj);
    if (close == kNotFound) break;
    // This is the case of a "］" with no "［" anywhere in the text.
    if (!SjisContains(text, "［"_sj)) return WorkingText("ERR:カッコ［　の数が足りません"_sj);
    // The innermost subscript: the last "［" before the first "］".
    const std::size_t open = SjisFindLast(text.substr(0, close), "［"_sj);
    // This is the case where every "［" stands after the first "］".
    if (open == kNotFound) return WorkingText("ERR:閉じカッコ］の前にカッコ［がありません"_sj);
    // The two-byte "［" is skipped and "］" is excluded. Example: in "A［B［1］＋1］", the first pass
    // computes "1" and gives "A［B:1:＋1］". The second pass computes "(4)+1" when B:1: holds 4,
    // which gives "A:5:".
    WorkingText subscript = SubstituteVariables(text.substr(open + 2, close - open - 2));
    if (!IsErrorText(subscript)) subscript = EvaluateExpression(subscript);
    if (IsErrorText(subscript)) {
      // The whole partly rewritten text is the detail of the report, and the error text is also
      // returned to the caller.
      ReportError("配列変数の中身が間違っています"_sj, text);
      return subscript;
    }
    // This value is overwritten on each pass, so the caller sees the subscript computed last,
    // which is the outermost one when subscripts are nested.
    if (lastSubscript) *lastSubscript = ResultValue(subscript);
    // 名前［式］ becomes the element name 名前:n:.
    TextBuilder<kWorkingTextLimit> rebuilt;
    rebuilt.Append(text.substr(0, open));
    rebuilt.Append(':');
    rebuilt.AppendNumber(ResultValue(subscript));
    rebuilt.Append(':');
    rebuilt.Append(text.substr(close + 2));
    if (rebuilt.overflowed()) return WorkingText(kTooLong);
    work = rebuilt;
  }
  return WorkingText(work.view());
}

WorkingText RewriteReferences(std::string_view expression) {
  const std::string_view input = UpToNul(expression);
  if (input.size() > kWorkingTextLimit) return WorkingText(kTooLong);
  // With no bracket of either kind, there is no subscript work to do.
  if (!SjisContains(input, "［"_sj) && !SjisContains(input, "］"_sj)) return SubstituteVariables(input);
  const WorkingText rewritten = RewriteSubscripts(input, nullptr);
  if (IsErrorText(rewritten.view())) return rewritten;
  return SubstituteVariables(rewritten.view());
}

ComputedNumber ComputeNumber(std::string_view expression) {
  ComputedNumber result;
  WorkingText text = RewriteReferences(expression);
  // The expression is evaluated only when the rewrite succeeded. Either kind of error ends up in
  // result.error.
  if (!IsErrorText(text)) text = EvaluateExpression(text);
  if (IsErrorText(text)) {
    result.error = text;
    return result;
  }
  result.ok = true;
  result.value = ResultValue(text);
  return result;
}

bool ComputeNumberOrReport(std::string_view expression, std::string_view detail, std::int32_t& value) {
  const ComputedNumber n = ComputeNumber(expression);
  if (!n.ok) {
    ReportError(n.error.view(), detail);
    return false;
  }
  value = n.value;
  return true;
}

void ExecuteAssignment(std::string_view line) {
  // A half-width "=" anywhere in the line refuses the whole line.
  if (ByteContains(line, "=")) {
    ReportError("「＝」は全角のみです"_sj, line);
    return;
  }
  // A full-width space anywhere in the line is refused as well.
  if (SjisContains(line, "　"_sj)) {
    ReportError("スペースに関してだけは半角にして下さい"_sj, line);
    return;
  }
  const std::size_t equals = SjisFind(line, "＝"_sj);
  // A line with no "＝" does nothing and reports nothing.
  if (equals == kNotFound) return;
  std::string_view left = line.substr(0, equals);
  const std::string_view right = line.substr(equals + 2);

  // One word on the left: blanks may only trail it.
  const std::size_t blank = left.find_first_of(" \t");
  if (blank != std::string_view::npos) {
    // "体力 x＝1" is refused, while "体力  ＝1" keeps the name "体力".
    if (left.find_first_not_of(" \t", blank) != std::string_view::npos) {
      ReportError("左辺に文字が二つ以上あります"_sj, left);
      return;
    }
    left = left.substr(0, blank);
  }

  TextBuilder<kWorkingTextLimit> target;
  const std::size_t open = SjisFind(left, "［"_sj);
  if (open == kNotFound) {
    target.Append(left);
  } else {
    // The subscript runs from the first "［" to the last "］"; a "］" that
    // stands only before the "［" does not close it.
    const std::size_t close = SjisFindLast(left, "］"_sj);
    // For example, "A］［1" is refused because its only "］" stands before the "［".
    if (close == kNotFound || close < open) {
      ReportError("左辺の配列変数が閉じていません"_sj, left);
      return;
    }
    // The subscript goes through the full ComputeNumber chain, so it may hold variables and nested
    // subscripts.
    const ComputedNumber subscript = ComputeNumber(left.substr(open + 2, close - open - 2));
    if (!subscript.ok) {
      ReportError(subscript.error, left);
      return;
    }
    target.Append(left.substr(0, open));
    target.Append(':');
    target.AppendNumber(subscript.value);
    target.Append(':');
  }

  // The right side is computed before the target is looked up, so an error on the right is the one
  // reported when both sides are wrong.
  const ComputedNumber value = ComputeNumber(right);
  if (!value.ok) {
    ReportError(value.error, line);
    return;
  }
  // An element target must be declared under its rewritten name, such as "配列:3:".
  const int slot = FindNumericVariable(target.view());
  if (slot < 0) {
    ReportError("該当する変数が宣言されていません"_sj, target.view());
    return;
  }
  numericVariables.values[static_cast<std::size_t>(slot)] = value.value;
}

void HandleAssignmentLine() {
  ExecuteAssignment(CurrentLine());
  // The display is marked as changed even when the assignment was refused.
  MarkVariablesShownChanged();
}

void HandleStringAssignment() {
  const std::string name(NextLine());
  if (name.empty()) {
    ReportError("＃文字変数代入の文字変数が"_sj, "指定されていません"_sj);
    return;
  }
  const int slot = FindStringVariable(name);
  if (slot < 0) {
    ReportError("該当する変数（文字）が宣言されていません"_sj, name);
    return;
  }
  const std::string text(NextLine());
  if (text.empty()) {
    ReportError("「＃文字変数代入」の"_sj, "代入する文字が指定されていません"_sj);
    return;
  }
  WorkingText expanded;
  // The text is only expanded; Plain style means the numbers get no padding.
  if (!ExpandTextReferences(text, NumberStyle::Plain, expanded)) return;  // reported
  // A text longer than a value holds is cut on a character boundary.
  SetStringValue(slot, expanded.view());
  MarkVariablesShownChanged();
}

bool ExpandTextReferences(std::string_view text, NumberStyle style, WorkingText& out) {
  // `text` may be `out` itself: both copies are made before `out` changes.
  const WorkingText original(UpToNul(text));
  WorkingText work = original;
  auto fail = [&](std::string_view message, std::string_view detail) {
    ReportError(message, detail);
    // On any failure, out gets the unexpanded text back.
    out = original;
    return false;
  };
  // Numeric references; the markers are searched byte for byte.
  bool cut = false;
  while (!cut) {
    const std::string_view t = work.view();
    // Both markers are two characters, four bytes long, so open + 4 is where the expression starts
    // and close + 4 is just past the closing marker.
    const std::size_t open = t.find("＃（"_sj);
    if (open == std::string_view::npos) break;
    // This finds the first "）＃" in the text, even one before the opening marker. Such a marker is
    // refused by the position check below.
    const std::size_t close = t.find("）＃"_sj);
    if (close == std::string_view::npos) return fail("変数の閉じカッコがありません"_sj, CurrentLine());
    if (close < open + 4) return fail("閉じカッコの位置が変です"_sj, CurrentLine());
    const ComputedNumber n = ComputeNumber(t.substr(open + 4, close - open - 4));
    if (!n.ok) return fail(n.error, CurrentLine());
    TextBuilder<24> number;
    number.AppendNumber(n.value);
    TextBuilder<24> shown;
    if (style == NumberStyle::Columns8)
      for (std::size_t i = number.size(); i < 8; ++i) shown.Append(' ');
    shown.Append(number.view());
    // Once a splice had to be cut, both loops stop and the cut text is the result.
    cut = !Splice(work, open, close + 4, shown.view());
  }
  // String references.  A value may hold references of its own, so the
  // search starts again from the beginning after each one.
  for (int expansions = 0; !cut; ++expansions) {
    const std::string_view t = work.view();
    const std::size_t open = t.find("”（"_sj);
    if (open == std::string_view::npos) break;
    const std::size_t close = t.find("）”"_sj);
    if (close == std::string_view::npos) return fail("文字変数の閉じカッコがありません"_sj, CurrentLine());
    if (close < open + 4) return fail("閉じカッコの位置が変です"_sj, CurrentLine());
    const std::string_view name = t.substr(open + 4, close - open - 4);
    const int slot = FindStringVariable(name);
    if (slot < 0) return fail("該当する文字変数が宣言されていません"_sj, name);
    // Only expansions already done are counted, so the 101st reference fails. The name lookup
    // comes first, so an undeclared name is reported even past the limit.
    if (expansions >= kMaxStringExpansions) return fail("文字変数の展開が多すぎます"_sj, CurrentLine());
    // The value goes in as it is. A "”（" inside it is found on the next pass.
    cut = !Splice(work, open, close + 4, stringVariables.values[static_cast<std::size_t>(slot)].view());
  }
  // The numeric pass runs first, so a "＃（" brought in by a string value is left as written.
  out = work;
  return true;
}

}  // namespace kb
