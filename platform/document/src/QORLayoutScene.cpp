#include "QORLayoutScene.h"

QORLayoutScene QORBuildLayoutScene(QORDocument& document) {
  QORLayoutScene scene{};
  scene.compound = document.NewContainer("QORCompoundCont");
  scene.part = document.NewMember(*scene.compound, "QORPrtCont");
  scene.layout = document.NewMember(*scene.compound, "QOR2DLCont");
  scene.feature = document.NewFeature(scene.part);
  return scene;
}
