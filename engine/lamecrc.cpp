// LameTagCrc, the CRC-16 that the LAME extension keeps over the whole audio
// of a file. A cut computes it over every byte it writes, so it must run at
// memory speed. Where the processor multiplies without carries (x86-64 with
// PCLMULQDQ), long spans are folded 64 bytes a step and only the last 16
// bytes go through the tables; elsewhere the tables take sixteen bytes a
// step (slicing-by-16), rather than the textbook loop's eight shifts per
// byte.
//
// Folding 256 bytes a step with AVX-512 (VPCLMULQDQ) saved a tenth of the
// CPU time of a whole cut of a 1-hour file, but only about 2 % of its
// time, which the wait for the disk dominates: not worth a second path.
#include "lamecrc.h"

#include <array>

#include "crc16.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TRIMBROOK_CLMUL_CRC 1
#include <immintrin.h>
#endif

namespace trimbrook {

namespace {

// The generator bit-reversed: this CRC takes each byte's lowest bit first.
constexpr uint16_t CrcPolynomial = ReflectedCrc16Polynomial();
constexpr uint32_t CrcGenerator = 0x10000u | Crc16Polynomial;  // in plain bit order with its x^16
constexpr size_t SliceBytes = 16;

using TCrcTables = std::array<std::array<uint16_t, 256>, SliceBytes>;

// Table[k][b]: the CRC's change from byte b followed by k zero bytes.
constexpr TCrcTables BuildCrcTables()
{
  TCrcTables Tables{};
  for (unsigned Byte = 0; Byte < 256; ++Byte) {
    uint16_t Crc = static_cast<uint16_t>(Byte);
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc & 1) ? static_cast<uint16_t>((Crc >> 1) ^ CrcPolynomial) : static_cast<uint16_t>(Crc >> 1);
    Tables[0][Byte] = Crc;
  }
  for (size_t k = 1; k < SliceBytes; ++k)
    for (unsigned Byte = 0; Byte < 256; ++Byte) {
      const uint16_t Previous = Tables[k - 1][Byte];
      Tables[k][Byte] = static_cast<uint16_t>((Previous >> 8) ^ Tables[0][Previous & 0xFF]);
    }
  return Tables;
}

constexpr TCrcTables CrcTables = BuildCrcTables();

uint16_t CrcOfByte(uint16_t Crc, uint8_t Byte)
{
  return static_cast<uint16_t>((Crc >> 8) ^ CrcTables[0][(Crc ^ Byte) & 0xFF]);
}

// Sixteen bytes: the CRC's two bytes fold into the first two, and each byte
// then contributes its table's value for the bytes that still follow it.
uint16_t CrcOfSlice(uint16_t Crc, const uint8_t* Bytes)
{
  uint16_t Next = static_cast<uint16_t>(CrcTables[SliceBytes - 1][Bytes[0] ^ (Crc & 0xFF)] ^
                                        CrcTables[SliceBytes - 2][Bytes[1] ^ (Crc >> 8)]);
  for (size_t i = 2; i < SliceBytes; ++i)
    Next ^= CrcTables[SliceBytes - 1 - i][Bytes[i]];
  return Next;
}

uint16_t CrcByTables(const uint8_t* Byte, size_t Count, uint16_t Crc)
{
  const uint8_t* const SlicesEnd = Byte + Count / SliceBytes * SliceBytes;
  for (; Byte != SlicesEnd; Byte += SliceBytes)
    Crc = CrcOfSlice(Crc, Byte);
  for (const uint8_t* const End = SlicesEnd + Count % SliceBytes; Byte != End; ++Byte)
    Crc = CrcOfByte(Crc, *Byte);
  return Crc;
}

#ifdef TRIMBROOK_CLMUL_CRC

// Folding. The bytes are a polynomial over GF(2) whose first bit has the
// highest power, and the CRC is that polynomial times x^16 modulo the
// generator G. A 16-byte register R stands for the bytes read so far; moving
// it 128 bits on, past the next 16 bytes, multiplies it by x^128. Split as
// R = H x^64 + L, that is H x^192 + L x^128, which modulo G is H (x^192 mod G)
// + L (x^128 mod G): two carry-less multiplications of 64 by 16 bits, whose
// sum fits the register again. At the end the register holds 16 bytes with
// the CRC of everything folded into it, which the tables finish.
//
// The register holds the bits as they come, lowest bit of the first byte
// first, so its low half is H and each half is bit-reversed. A carry-less
// product of two bit-reversed 64-bit numbers is the bit-reversed 128-bit
// product times x, hence the constants x^(n-1) mod G.

// x^Power modulo G.
constexpr uint32_t PowerModGenerator(unsigned Power)
{
  uint32_t Remainder = 1;
  for (unsigned i = 0; i < Power; ++i) {
    Remainder <<= 1;
    if (Remainder & 0x10000)
      Remainder ^= CrcGenerator;
  }
  return Remainder;
}

// A polynomial of degree below 16, bit-reversed into 64 bits: x^d at bit 63 - d.
constexpr uint64_t Reversed64(uint32_t Polynomial)
{
  uint64_t Reversed = 0;
  for (unsigned Degree = 0; Degree < 16; ++Degree)
    if ((Polynomial >> Degree) & 1)
      Reversed |= uint64_t{1} << (63 - Degree);
  return Reversed;
}

// The pair of constants that moves a register Bits further on: for its low
// half (H), x^(Bits + 64 - 1), for its high half (L), x^(Bits - 1).
struct TFoldConstants {
  uint64_t High = 0;
  uint64_t Low = 0;
};

constexpr TFoldConstants FoldBy(unsigned Bits)
{
  return {Reversed64(PowerModGenerator(Bits - 1)), Reversed64(PowerModGenerator(Bits + 64 - 1))};
}

constexpr size_t RegisterBytes = 16;
constexpr TFoldConstants RegisterFold = FoldBy(RegisterBytes * 8);

// Four registers are folded side by side, so that the multiplications
// overlap.
constexpr size_t Lanes = 4;
constexpr size_t Step = Lanes * RegisterBytes;

#define TRIMBROOK_CLMUL __attribute__((target("pclmul,sse2")))

TRIMBROOK_CLMUL inline __m128i Constants(TFoldConstants Fold)
{
  return _mm_set_epi64x(static_cast<long long>(Fold.High), static_cast<long long>(Fold.Low));
}

TRIMBROOK_CLMUL inline __m128i Fold(__m128i Register, __m128i By)
{
  return _mm_xor_si128(_mm_clmulepi64_si128(Register, By, 0x00), _mm_clmulepi64_si128(Register, By, 0x11));
}

TRIMBROOK_CLMUL inline __m128i Load(const uint8_t* Bytes)
{
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes));
}

// The CRC so far enters as if it had been added to the first two bytes.
TRIMBROOK_CLMUL inline __m128i WithCrc(__m128i Register, uint16_t Crc)
{
  return _mm_xor_si128(Register, _mm_cvtsi32_si128(Crc));
}

// Registers of consecutive 16-byte stretches, folded into one, which then
// takes in the whole 16-byte stretches that remain of Count from At on.
// Returns the CRC of all of them and sets Folded to the bytes they cover.
TRIMBROOK_CLMUL uint16_t FinishFolding(const __m128i* Registers, size_t Number, const uint8_t* Bytes, size_t At,
                                       size_t Count, size_t& Folded)
{
  const __m128i ByRegister = Constants(RegisterFold);
  __m128i Register = Registers[0];
  for (size_t i = 1; i < Number; ++i)
    Register = _mm_xor_si128(Fold(Register, ByRegister), Registers[i]);
  for (; At + RegisterBytes <= Count; At += RegisterBytes)
    Register = _mm_xor_si128(Fold(Register, ByRegister), Load(Bytes + At));

  uint8_t Last[RegisterBytes];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(Last), Register);
  Folded = At;
  return CrcByTables(Last, RegisterBytes, 0);
}

// Count holds at least one step (16 bytes a lane).
TRIMBROOK_CLMUL uint16_t CrcByFolding(const uint8_t* Bytes, size_t Count, uint16_t Crc, size_t& Folded)
{
  __m128i Lane[Lanes];
  for (size_t i = 0; i < Lanes; ++i)
    Lane[i] = Load(Bytes + i * RegisterBytes);
  Lane[0] = WithCrc(Lane[0], Crc);
  const __m128i ByStep = Constants(FoldBy(Step * 8));
  size_t At = Step;
  for (; At + Step <= Count; At += Step)
    for (size_t i = 0; i < Lanes; ++i)
      Lane[i] = _mm_xor_si128(Fold(Lane[i], ByStep), Load(Bytes + At + i * RegisterBytes));
  return FinishFolding(Lane, Lanes, Bytes, At, Count, Folded);
}

// Returns the CRC of the bytes it folds and sets Folded to their number;
// none where the span is short (below two steps the lanes would hardly fold
// before they are joined).
uint16_t CrcOfMostBytes(const uint8_t* Bytes, size_t Count, uint16_t Crc, size_t& Folded)
{
  Folded = 0;
  return Count >= 2 * Step ? CrcByFolding(Bytes, Count, Crc, Folded) : Crc;
}

#endif

}  // namespace

bool CrcMethodAvailable(TCrcMethod Method)
{
#ifdef TRIMBROOK_CLMUL_CRC
  if (Method == TCrcMethod::Folding)
    return __builtin_cpu_supports("pclmul");
#endif
  return Method == TCrcMethod::Tables;
}

uint16_t LameTagCrcBy(TCrcMethod Method, std::span<const uint8_t> Bytes, uint16_t Crc)
{
  const uint8_t* Byte = Bytes.data();
  size_t Count = Bytes.size();
#ifdef TRIMBROOK_CLMUL_CRC
  if (Method == TCrcMethod::Folding) {
    size_t Folded = 0;
    Crc = CrcOfMostBytes(Byte, Count, Crc, Folded);
    Byte += Folded;
    Count -= Folded;
  }
#endif
  return CrcByTables(Byte, Count, Crc);
}

uint16_t LameTagCrc(std::span<const uint8_t> Bytes, uint16_t Crc)
{
  static const TCrcMethod Fastest = CrcMethodAvailable(TCrcMethod::Folding) ? TCrcMethod::Folding : TCrcMethod::Tables;
  return LameTagCrcBy(Fastest, Bytes, Crc);
}

}  // namespace trimbrook
