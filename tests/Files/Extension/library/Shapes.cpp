// The shapes the runner can call, one function each: every number/text
// parameter list of 0 to 4 parameters with a number result ("ext_mix_<count>_<mask>")
// and a text result ("ext_mixs_<count>_<mask>"), where bit i of the mask marks
// parameter i as a text; and 5 to 16 numbers ("ext_num_<count>"). Each answers a
// checksum that depends on every parameter, its type and its place:
// the sum over i of (i + 1) * value, where a text's value is 1000 plus its
// length and a missing text's is 500. Written out by a script once; the runner
// side generates its calls from templates instead.
#include <cstdio>
#include <cstring>

namespace {
// Turns each parameter list into one weighted sum, so a caller that works out the same sum can see
// a lost, moved or wrongly typed parameter. Texts enter through TextValue, which also gives a null
// pointer a value of its own, and numbers enter as they are. The text variants compute the same
// sum and pass it through AsText. AsText hands out one static buffer shared by all of them, so a
// returned text holds only until the next text function runs, and the caller has to copy it before
// then.
double TextValue(const char* text) { return text == nullptr ? 500.0 : 1000.0 + double(std::strlen(text)); }
const char* AsText(double value) {
  // Static, because the pointer is returned and must outlive the call. 64 bytes are ample: a
  // double in this format needs at most 24 characters and the terminator.
  static char buffer[64];
  // Seventeen significant digits identify any finite double, so parsing the text gives back the
  // same value bit for bit.
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}
}  // namespace

extern "C" {
// C linkage keeps the exported names unmangled, which lets the tests look them up by a string such
// as ext_mix_0_0. Without parameters the sum is empty, so the answer is 0.
double ext_mix_0_0(void) { return 0.0; }
// The text form of the empty sum is "0", a real text and not an empty one.
const char* ext_mixs_0_0(void) { return AsText(0.0); }
double ext_mix_1_0(double a0) { return 1 * a0; }
const char* ext_mixs_1_0(double a0) { return AsText(1 * a0); }
// With weight 1 the answer is the text's own value: "abc" gives 1003 and a null pointer 500. The
// conversion test reads both directly from here.
double ext_mix_1_1(const char* a0) { return 1 * TextValue(a0); }
const char* ext_mixs_1_1(const char* a0) { return AsText(1 * TextValue(a0)); }
// The second weight differs from the first, so order shows: 3.75 and 5 give 13.75, but exchanged
// they would give 5 + 7.5 = 12.5.
double ext_mix_2_0(double a0, double a1) { return 1 * a0 + 2 * a1; }
const char* ext_mixs_2_0(double a0, double a1) { return AsText(1 * a0 + 2 * a1); }
// Mask 1 marks only the first parameter. "xx" and 5 give 1002 + 10 = 1012.
double ext_mix_2_1(const char* a0, double a1) { return 1 * TextValue(a0) + 2 * a1; }
const char* ext_mixs_2_1(const char* a0, double a1) { return AsText(1 * TextValue(a0) + 2 * a1); }
// The reverse of the list before. On 64-bit Linux pointers and doubles use separate registers, so
// both lists place their arguments alike, and only the weights tell them apart: 3.75 and "xxx"
// give 3.75 + 2006 = 2009.75.
double ext_mix_2_2(double a0, const char* a1) { return 1 * a0 + 2 * TextValue(a1); }
const char* ext_mixs_2_2(double a0, const char* a1) { return AsText(1 * a0 + 2 * TextValue(a1)); }
// Two texts of 2 and 3 letters give 1002 + 2006 = 3008. Exchanged, they would give 1003 + 2004 =
// 3007.
double ext_mix_2_3(const char* a0, const char* a1) { return 1 * TextValue(a0) + 2 * TextValue(a1); }
const char* ext_mixs_2_3(const char* a0, const char* a1) {
  return AsText(1 * TextValue(a0) + 2 * TextValue(a1));
}
// Three numbers, the mask having no bit set: 3.75 + 10 + 18.75 = 32.5 for the inputs 3.75, 5 and
// 6.25.
double ext_mix_3_0(double a0, double a1, double a2) { return 1 * a0 + 2 * a1 + 3 * a2; }
const char* ext_mixs_3_0(double a0, double a1, double a2) { return AsText(1 * a0 + 2 * a1 + 3 * a2); }
double ext_mix_3_1(const char* a0, double a1, double a2) { return 1 * TextValue(a0) + 2 * a1 + 3 * a2; }
const char* ext_mixs_3_1(const char* a0, double a1, double a2) {
  return AsText(1 * TextValue(a0) + 2 * a1 + 3 * a2);
}
// Mask 2 puts the text between two numbers: 3.75 + 2006 + 18.75 = 2028.5.
double ext_mix_3_2(double a0, const char* a1, double a2) { return 1 * a0 + 2 * TextValue(a1) + 3 * a2; }
const char* ext_mixs_3_2(double a0, const char* a1, double a2) {
  return AsText(1 * a0 + 2 * TextValue(a1) + 3 * a2);
}
double ext_mix_3_3(const char* a0, const char* a1, double a2) {
  return 1 * TextValue(a0) + 2 * TextValue(a1) + 3 * a2;
}
const char* ext_mixs_3_3(const char* a0, const char* a1, double a2) {
  return AsText(1 * TextValue(a0) + 2 * TextValue(a1) + 3 * a2);
}
// Mask 4 is the third bit, so only the last parameter is a text. With 3.75, 5 and four letters the
// sum is 3.75 + 10 + 3012 = 3025.75.
double ext_mix_3_4(double a0, double a1, const char* a2) { return 1 * a0 + 2 * a1 + 3 * TextValue(a2); }
const char* ext_mixs_3_4(double a0, double a1, const char* a2) {
  return AsText(1 * a0 + 2 * a1 + 3 * TextValue(a2));
}
// Mask 5 is 1 + 4, the first and third parameters. Texts of 2 and 4 letters around the number 5
// give 1002 + 10 + 3012 = 4024.
double ext_mix_3_5(const char* a0, double a1, const char* a2) {
  return 1 * TextValue(a0) + 2 * a1 + 3 * TextValue(a2);
}
const char* ext_mixs_3_5(const char* a0, double a1, const char* a2) {
  return AsText(1 * TextValue(a0) + 2 * a1 + 3 * TextValue(a2));
}
double ext_mix_3_6(double a0, const char* a1, const char* a2) {
  return 1 * a0 + 2 * TextValue(a1) + 3 * TextValue(a2);
}
const char* ext_mixs_3_6(double a0, const char* a1, const char* a2) {
  return AsText(1 * a0 + 2 * TextValue(a1) + 3 * TextValue(a2));
}
// Mask 7 sets all three bits. Lengths 2, 3 and 4 give 1002 + 2006 + 3012 = 6020.
double ext_mix_3_7(const char* a0, const char* a1, const char* a2) {
  return 1 * TextValue(a0) + 2 * TextValue(a1) + 3 * TextValue(a2);
}
const char* ext_mixs_3_7(const char* a0, const char* a1, const char* a2) {
  return AsText(1 * TextValue(a0) + 2 * TextValue(a1) + 3 * TextValue(a2));
}
// Four numbers, 3.75 to 7.5 in steps of 1.25, give 3.75 + 10 + 18.75 + 30 = 62.5.
double ext_mix_4_0(double a0, double a1, double a2, double a3) { return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3; }
const char* ext_mixs_4_0(double a0, double a1, double a2, double a3) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3);
}
double ext_mix_4_1(const char* a0, double a1, double a2, double a3) {
  return 1 * TextValue(a0) + 2 * a1 + 3 * a2 + 4 * a3;
}
const char* ext_mixs_4_1(const char* a0, double a1, double a2, double a3) {
  return AsText(1 * TextValue(a0) + 2 * a1 + 3 * a2 + 4 * a3);
}
// One text in second place: 3.75 + 2006 + 18.75 + 30 = 2058.5.
double ext_mix_4_2(double a0, const char* a1, double a2, double a3) {
  return 1 * a0 + 2 * TextValue(a1) + 3 * a2 + 4 * a3;
}
const char* ext_mixs_4_2(double a0, const char* a1, double a2, double a3) {
  return AsText(1 * a0 + 2 * TextValue(a1) + 3 * a2 + 4 * a3);
}
double ext_mix_4_3(const char* a0, const char* a1, double a2, double a3) {
  return 1 * TextValue(a0) + 2 * TextValue(a1) + 3 * a2 + 4 * a3;
}
const char* ext_mixs_4_3(const char* a0, const char* a1, double a2, double a3) {
  return AsText(1 * TextValue(a0) + 2 * TextValue(a1) + 3 * a2 + 4 * a3);
}
// The text has moved to third place and counts three times: 3.75 + 10 + 3012 + 30 = 3055.75.
double ext_mix_4_4(double a0, double a1, const char* a2, double a3) {
  return 1 * a0 + 2 * a1 + 3 * TextValue(a2) + 4 * a3;
}
const char* ext_mixs_4_4(double a0, double a1, const char* a2, double a3) {
  return AsText(1 * a0 + 2 * a1 + 3 * TextValue(a2) + 4 * a3);
}
double ext_mix_4_5(const char* a0, double a1, const char* a2, double a3) {
  return 1 * TextValue(a0) + 2 * a1 + 3 * TextValue(a2) + 4 * a3;
}
// The repeated-call test uses this one. "a", 2, "ccc" and 4 give 1001 + 4 + 3009 + 16 = 4030,
// returned as the text "4030".
const char* ext_mixs_4_5(const char* a0, double a1, const char* a2, double a3) {
  return AsText(1 * TextValue(a0) + 2 * a1 + 3 * TextValue(a2) + 4 * a3);
}
// Mask 6 is 2 + 4, two texts enclosed by numbers: 3.75 + 2006 + 3012 + 30 = 5051.75.
double ext_mix_4_6(double a0, const char* a1, const char* a2, double a3) {
  return 1 * a0 + 2 * TextValue(a1) + 3 * TextValue(a2) + 4 * a3;
}
const char* ext_mixs_4_6(double a0, const char* a1, const char* a2, double a3) {
  return AsText(1 * a0 + 2 * TextValue(a1) + 3 * TextValue(a2) + 4 * a3);
}
double ext_mix_4_7(const char* a0, const char* a1, const char* a2, double a3) {
  return 1 * TextValue(a0) + 2 * TextValue(a1) + 3 * TextValue(a2) + 4 * a3;
}
const char* ext_mixs_4_7(const char* a0, const char* a1, const char* a2, double a3) {
  return AsText(1 * TextValue(a0) + 2 * TextValue(a1) + 3 * TextValue(a2) + 4 * a3);
}
// Mask 8 is the fourth bit, so the text comes after three numbers: 3.75 + 10 + 18.75 + 4020 =
// 4052.5.
double ext_mix_4_8(double a0, double a1, double a2, const char* a3) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * TextValue(a3);
}
const char* ext_mixs_4_8(double a0, double a1, double a2, const char* a3) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * TextValue(a3));
}
double ext_mix_4_9(const char* a0, double a1, double a2, const char* a3) {
  return 1 * TextValue(a0) + 2 * a1 + 3 * a2 + 4 * TextValue(a3);
}
const char* ext_mixs_4_9(const char* a0, double a1, double a2, const char* a3) {
  return AsText(1 * TextValue(a0) + 2 * a1 + 3 * a2 + 4 * TextValue(a3));
}
// Mask 10 is 2 + 8, numbers and texts by turns, starting with a number: 3.75 + 2006 + 18.75 + 4020
// = 6048.5.
double ext_mix_4_10(double a0, const char* a1, double a2, const char* a3) {
  return 1 * a0 + 2 * TextValue(a1) + 3 * a2 + 4 * TextValue(a3);
}
const char* ext_mixs_4_10(double a0, const char* a1, double a2, const char* a3) {
  return AsText(1 * a0 + 2 * TextValue(a1) + 3 * a2 + 4 * TextValue(a3));
}
double ext_mix_4_11(const char* a0, const char* a1, double a2, const char* a3) {
  return 1 * TextValue(a0) + 2 * TextValue(a1) + 3 * a2 + 4 * TextValue(a3);
}
const char* ext_mixs_4_11(const char* a0, const char* a1, double a2, const char* a3) {
  return AsText(1 * TextValue(a0) + 2 * TextValue(a1) + 3 * a2 + 4 * TextValue(a3));
}
// Mask 12 is 4 + 8, numbers first and then texts: 3.75 + 10 + 3012 + 4020 = 7045.75.
double ext_mix_4_12(double a0, double a1, const char* a2, const char* a3) {
  return 1 * a0 + 2 * a1 + 3 * TextValue(a2) + 4 * TextValue(a3);
}
const char* ext_mixs_4_12(double a0, double a1, const char* a2, const char* a3) {
  return AsText(1 * a0 + 2 * a1 + 3 * TextValue(a2) + 4 * TextValue(a3));
}
double ext_mix_4_13(const char* a0, double a1, const char* a2, const char* a3) {
  return 1 * TextValue(a0) + 2 * a1 + 3 * TextValue(a2) + 4 * TextValue(a3);
}
const char* ext_mixs_4_13(const char* a0, double a1, const char* a2, const char* a3) {
  return AsText(1 * TextValue(a0) + 2 * a1 + 3 * TextValue(a2) + 4 * TextValue(a3));
}
double ext_mix_4_14(double a0, const char* a1, const char* a2, const char* a3) {
  return 1 * a0 + 2 * TextValue(a1) + 3 * TextValue(a2) + 4 * TextValue(a3);
}
const char* ext_mixs_4_14(double a0, const char* a1, const char* a2, const char* a3) {
  return AsText(1 * a0 + 2 * TextValue(a1) + 3 * TextValue(a2) + 4 * TextValue(a3));
}
// Mask 15 is the highest for four parameters. Lengths 2 to 5 give 1002 + 2006 + 3012 + 4020 =
// 10040.
double ext_mix_4_15(const char* a0, const char* a1, const char* a2, const char* a3) {
  return 1 * TextValue(a0) + 2 * TextValue(a1) + 3 * TextValue(a2) + 4 * TextValue(a3);
}
const char* ext_mixs_4_15(const char* a0, const char* a1, const char* a2, const char* a3) {
  return AsText(1 * TextValue(a0) + 2 * TextValue(a1) + 3 * TextValue(a2) + 4 * TextValue(a3));
}
// From five parameters on only numbers are taken, so the name needs no mask. A definition of this
// function with a text in third place is refused by the runner.
double ext_num_5(double a0, double a1, double a2, double a3, double a4) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4;
}
const char* ext_nums_5(double a0, double a1, double a2, double a3, double a4) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4);
}
// In the test the sixth value is 0, so this sum equals the one for five, -17.5.
double ext_num_6(double a0, double a1, double a2, double a3, double a4, double a5) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5;
}
const char* ext_nums_6(double a0, double a1, double a2, double a3, double a4, double a5) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5);
}
double ext_num_7(double a0, double a1, double a2, double a3, double a4, double a5, double a6) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6;
}
const char* ext_nums_7(double a0, double a1, double a2, double a3, double a4, double a5, double a6) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6);
}
// Eight doubles still fit in the floating-point registers of 64-bit Linux calling conventions. The
// test's values give -6 here.
double ext_num_8(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7;
}
const char* ext_nums_8(double a0, double a1, double a2, double a3, double a4, double a5, double a6,
                       double a7) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7);
}
// The ninth double is the first to be passed on the stack there. A value lost on that path would
// miss its share, 9 * 1.5 = 13.5, of the expected 7.5.
double ext_num_9(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                 double a8) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8;
}
const char* ext_nums_9(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                       double a8) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8);
}
double ext_num_10(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                  double a8, double a9) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9;
}
// The text variants repeat the number sums, so a failure in just one of the two points to the
// result and not to the parameters.
const char* ext_nums_10(double a0, double a1, double a2, double a3, double a4, double a5, double a6,
                        double a7, double a8, double a9) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9);
}
double ext_num_11(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                  double a8, double a9, double a10) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 + 11 * a10;
}
const char* ext_nums_11(double a0, double a1, double a2, double a3, double a4, double a5, double a6,
                        double a7, double a8, double a9, double a10) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 +
                11 * a10);
}
// Twelve values from -2.5 to 3 sum to 91, the last one adding 12 * 3 = 36.
double ext_num_12(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                  double a8, double a9, double a10, double a11) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 + 11 * a10 +
         12 * a11;
}
const char* ext_nums_12(double a0, double a1, double a2, double a3, double a4, double a5, double a6,
                        double a7, double a8, double a9, double a10, double a11) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 +
                11 * a10 + 12 * a11);
}
double ext_num_13(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                  double a8, double a9, double a10, double a11, double a12) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 + 11 * a10 +
         12 * a11 + 13 * a12;
}
const char* ext_nums_13(double a0, double a1, double a2, double a3, double a4, double a5, double a6,
                        double a7, double a8, double a9, double a10, double a11, double a12) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 +
                11 * a10 + 12 * a11 + 13 * a12);
}
// The fourteenth value, 4, adds 56 and brings the sum from 136.5 to 192.5.
double ext_num_14(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                  double a8, double a9, double a10, double a11, double a12, double a13) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 + 11 * a10 +
         12 * a11 + 13 * a12 + 14 * a13;
}
const char* ext_nums_14(double a0, double a1, double a2, double a3, double a4, double a5, double a6,
                        double a7, double a8, double a9, double a10, double a11, double a12, double a13) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 +
                11 * a10 + 12 * a11 + 13 * a12 + 14 * a13);
}
double ext_num_15(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                  double a8, double a9, double a10, double a11, double a12, double a13, double a14) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 + 11 * a10 +
         12 * a11 + 13 * a12 + 14 * a13 + 15 * a14;
}
const char* ext_nums_15(double a0, double a1, double a2, double a3, double a4, double a5, double a6,
                        double a7, double a8, double a9, double a10, double a11, double a12, double a13,
                        double a14) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 +
                11 * a10 + 12 * a11 + 13 * a12 + 14 * a13 + 15 * a14);
}
// Sixteen is the most the runner accepts; the test that declares 17 for this function expects a
// refusal. The values -2.5 to 5 sum to 340, with 80 from the last place.
double ext_num_16(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                  double a8, double a9, double a10, double a11, double a12, double a13, double a14,
                  double a15) {
  return 1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 + 11 * a10 +
         12 * a11 + 13 * a12 + 14 * a13 + 15 * a14 + 16 * a15;
}
// Called repeatedly with the numbers 0 to 15, it adds i * (i + 1) for each, which makes 1240 + 120
// = 1360 and comes back as the text "1360".
const char* ext_nums_16(double a0, double a1, double a2, double a3, double a4, double a5, double a6,
                        double a7, double a8, double a9, double a10, double a11, double a12, double a13,
                        double a14, double a15) {
  return AsText(1 * a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9 +
                11 * a10 + 12 * a11 + 13 * a12 + 14 * a13 + 15 * a14 + 16 * a15);
}
}  // extern "C"
