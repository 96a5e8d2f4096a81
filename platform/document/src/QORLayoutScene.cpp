/*
 * Describes a small document tree, a compound container holding a part and a layout with one
 * feature in the part, and builds it into typed pointers.
 */
#include "QORLayoutScene.h"

QORDocumentDescription QORLayoutSceneDescription() {
  QORDocumentDescription scene;
  const int compound = scene.NewContainer("QORCompoundCont");
  const int part = scene.NewMember(compound, "QORPrtCont");
  const int layout = scene.NewMember(compound, "QOR2DLCont");
  const int feature = scene.NewFeature(part);
  scene[compound].name = "compound";
  scene[part].name = "part";
  scene[layout].name = "layout";
  scene[feature].name = "feature";
  return scene;
}

QORLayoutScene QORBuildLayoutScene(QORDocument& document) {
  const std::vector<QORBaseUnknown*> made = document.Build(QORLayoutSceneDescription());
  // The enumerators index Build's result and the static casts check nothing, so both must agree
  // with the nodes described above.
  return {static_cast<QORModelContainer*>(made[QORLayoutScene::Compound]),
          static_cast<QORModelContainer*>(made[QORLayoutScene::Part]),
          static_cast<QORModelContainer*>(made[QORLayoutScene::Layout]),
          static_cast<QORModelFeature*>(made[QORLayoutScene::Feature])};
}
