#ifndef QORLayoutScene_h
#define QORLayoutScene_h

#include "QORDocument.h"
#include "QORDocumentDescription.h"
#include "QORPlatformExport.h"

// The usual drawing document in miniature: a compound container whose
// members are, in listing order, a part container and the 2D-layout
// applicative container, and a feature held in the part container.
struct QORLayoutScene {
  // Where each component stands in QORLayoutSceneDescription().
  enum Index : int { Compound, Part, Layout, Feature };

  QORModelContainer* compound;  // class "QORCompoundCont"
  QORModelContainer* part;      // class "QORPrtCont", member and child of compound
  QORModelContainer* layout;    // class "QOR2DLCont", member and child of compound, loaded
  QORModelFeature* feature;     // held in part
};

// The scene described, its components named "compound", "part", "layout"
// and "feature", for a caller that changes or adds to it before building.
QOR_PLATFORM_API QORDocumentDescription QORLayoutSceneDescription();

// Builds the scene in `document`, which owns its components.
QOR_PLATFORM_API QORLayoutScene QORBuildLayoutScene(QORDocument& document);

#endif
