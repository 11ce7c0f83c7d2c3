/*
 * Sets draw distances, tree and detail limits, grass motion and material on one terrain, once, at
 * Start. An assigned terrain wins over the one on the same object; with neither, it logs an error
 * and changes nothing.
 */
#include "game/shell/OptimizeTerrain.h"

#include "platform/core/Engine.h"
#include "platform/render/Terrain.h"

void OptimizeTerrain::Start() {
  if (!terrain) terrain = object()->GetComponent<hb::Terrain>();
  hb::Terrain* t = terrain.get();
  if (!t) {
    hb::Log::Error("Terrain component not found.");
    return;
  }
  t->drawHeightmap = true;
  t->drawTreesAndFoliage = true;
  t->heightmapPixelError = 5;
  t->basemapDistance = 500;
  t->shadowCastingMode = hb::ShadowCastingMode::On;
  t->reflectionProbeUsage = hb::ReflectionProbeUsage::BlendProbes;
  t->treeDistance = 2000;
  t->detailObjectDistance = 250;
  t->detailObjectDensity = 0.8f;
  t->treeBillboardDistance = 200;
  t->treeCrossFadeLength = 5;
  t->treeMaximumFullLODCount = 100;
  // Grass and resolution settings live on the terrain's data, so they are skipped without it; the
  // material is set either way.
  if (hb::TerrainData* d = t->terrainData.get()) {
    d->wavingGrassSpeed = 0.4f;
    d->wavingGrassAmount = 0.3f;
    d->wavingGrassStrength = 0.3f;
    d->wavingGrassTint = hb::Color{0.5f, 0.5f, 0.5f, 1};
    d->SetHeightmapResolution(512);
    d->SetAlphamapResolution(512);
    d->baseMapResolution = 1024;
    d->SetDetailResolution(1024, 8);
  }
  t->materialTemplate = hb::Terrain::BuiltinMaterial("Default-Terrain-Standard");
}
