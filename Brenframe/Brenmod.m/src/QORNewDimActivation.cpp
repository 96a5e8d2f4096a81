#include "QORNewDimActivation.h"

#include "QOREnvironment.h"
#include "QORLoadOrder.h"

#include <atomic>
#include <cstdint>

static_assert(sizeof(int) == sizeof(std::int32_t), "the switches answer a 32-bit int");

namespace {

// The six captured values: what QORGetEnv returned for each variable at load,
// null when it was not set. The text is the platform's; the module never
// reads, copies or frees it: only whether the pointer is null counts.
//
// The captures run at load, after the module object, in the order of their
// priorities (QORLoadOrder.h), each calling QORGetEnv once.
using CapturedText = Brenmod::QORLoadTimeValue<const char*>;

// Written only here, before any caller can run, and read afterwards.
const CapturedText noV4Cont QOR_LOAD_ORDER(QOR_LOAD_ORDER_QOR_NOV4CONT) = {
    QORGetEnv("QOR_NOV4CONT")};

// The one value changed after load, from any thread: an atomic word, so that
// switching and querying concurrently is free of data races. Relaxed order
// suffices, since the switch publishes nothing but itself.
std::atomic<const char*> newDim QOR_LOAD_ORDER(QOR_LOAD_ORDER_QOR_NEWDIM){QORGetEnv("QOR_NEWDIM")};

const CapturedText newPlusOld QOR_LOAD_ORDER(QOR_LOAD_ORDER_QOR_NEW_PLUS_OLD) = {
    QORGetEnv("QOR_NEW_PLUS_OLD")};
const CapturedText noLdrLdc QOR_LOAD_ORDER(QOR_LOAD_ORDER_DIM_NO_LDRLDC) = {
    QORGetEnv("DIM_NO_LDRLDC")};
const CapturedText slope QOR_LOAD_ORDER(QOR_LOAD_ORDER_QOR_DIM_SLOPE) = {
    QORGetEnv("QOR_DIM_SLOPE")};
const CapturedText depth QOR_LOAD_ORDER(QOR_LOAD_ORDER_QOR_DIM_DEPTH) = {
    QORGetEnv("QOR_DIM_DEPTH")};

static_assert(sizeof(CapturedText) == sizeof(void*), "each value is one pointer-wide word");
static_assert(sizeof(newDim) == sizeof(void*), "the QOR_NEWDIM value is one pointer-wide word");
static_assert(std::atomic<const char*>::is_always_lock_free, "switching QOR_NEWDIM takes no lock");

// What ActivateNewDim puts into the QOR_NEWDIM value: a text of the module's own.
constexpr char kActivatedText[] = "1";

int Present(const char* value) { return value != nullptr ? 1 : 0; }

}  // namespace

QORNewDimActivation::QORNewDimActivation() = default;

QORNewDimActivation::~QORNewDimActivation() = default;

QORNewDimActivation& QORNewDimActivation::operator=(const QORNewDimActivation&) = default;

int QORNewDimActivation::NoV4ContCreation() { return Present(noV4Cont.value); }

int QORNewDimActivation::IsNewDimActivated() {
  if (newPlusOld.value != nullptr) return 3;
  return Present(newDim.load(std::memory_order_relaxed));
}

int QORNewDimActivation::NoLdrLdcActivated() { return Present(noLdrLdc.value); }

int QORNewDimActivation::Slope() { return Present(slope.value); }

int QORNewDimActivation::Depth() { return Present(depth.value); }

void QORNewDimActivation::ActivateNewDim() {
  newDim.store(kActivatedText, std::memory_order_relaxed);
}

void QORNewDimActivation::DeactivatedNewDim() { newDim.store(nullptr, std::memory_order_relaxed); }
