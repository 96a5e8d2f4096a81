#ifndef QORNewDimActivation_h
#define QORNewDimActivation_h

#include "BrenmodExport.h"

/// Process-wide switches of the dimensioning features.
///
/// Each query answers from the presence of one environment variable (two for
/// IsNewDimActivated), read once, when the module is loaded; later changes to
/// the process environment do not reach them. Only presence counts: a
/// variable set to "0", "false" or any other text, the empty text included,
/// is on. The QOR_NEWDIM switch can also be forced on or off at run time; that
/// changes only this module's own value, never the environment nor what
/// QORGetEnv reports.
///
/// Every operation may be called from any thread and takes no lock. A query
/// that runs while another thread forces QOR_NEWDIM sees the switch either
/// before or after the change; forcing orders no other memory.
///
/// The class has no data; callers use only its static operations.
class BRENMOD_API QORNewDimActivation {
public:
  ///@{
  /// They do nothing; the copy assignment returns this object.
  QORNewDimActivation();
  ~QORNewDimActivation();
  QORNewDimActivation& operator=(const QORNewDimActivation& other);
  ///@}

  /// 1 if QOR_NOV4CONT was set at load, else 0.
  static int NoV4ContCreation();

  /// 3 if QOR_NEW_PLUS_OLD was set at load, whatever the state of QOR_NEWDIM;
  /// otherwise 1 if the QOR_NEWDIM switch is on (set at load, or forced on by
  /// ActivateNewDim since), else 0. Never 2.
  static int IsNewDimActivated();

  /// 1 if DIM_NO_LDRLDC was set at load, else 0.
  static int NoLdrLdcActivated();

  /// 1 if QOR_DIM_SLOPE was set at load, else 0.
  static int Slope();

  /// 1 if QOR_DIM_DEPTH was set at load, else 0.
  static int Depth();

  /// Forces the QOR_NEWDIM switch on, from either state. What was captured
  /// from the environment at load is gone from then on.
  static void ActivateNewDim();

  /// Forces the QOR_NEWDIM switch off, from either state. What was captured
  /// from the environment at load is gone from then on.
  static void DeactivatedNewDim();
};

#endif
