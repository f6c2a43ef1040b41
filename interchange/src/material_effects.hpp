// Material channels and texture layer effects of the host's shader tree and the FBX material properties they drive,
// shared by the import (property -> effect) and the export (effect -> property), and the effect
// names of the game-engine shader layers, which no FBX property carries.
#pragma once

#include <cstring>

// The colours and amounts of an "advancedMaterial" as FBX surface-material properties;
// transparency and shininess have rules of their own on each side.
struct MaterialChannel {
    const char *property;
    const char *channel;
    bool colour;
};

inline constexpr MaterialChannel kMaterialChannels[] = {
    {"EmissiveFactor", "radiance", false}, {"EmissiveColor", "lumiCol", true},
    {"DiffuseColor", "diffCol", true},     {"DiffuseFactor", "diffAmt", false},
    {"SpecularColor", "specCol", true},    {"SpecularFactor", "specAmt", false},
    {"ReflectionColor", "reflCol", true},  {"ReflectionFactor", "reflAmt", false},
};

struct MaterialEffect {
    const char *effect;
    const char *property;
};

inline constexpr MaterialEffect kMaterialEffects[] = {
    {"lumiColor", "EmissiveColor"},     {"lumiAmount", "EmissiveFactor"},
    {"diffColor", "DiffuseColor"},      {"diffAmount", "DiffuseFactor"},
    {"specColor", "SpecularColor"},     {"specAmount", "SpecularFactor"},
    {"rough", "ShininessExponent"},     {"reflColor", "ReflectionColor"},
    {"reflAmount", "ReflectionFactor"}, {"tranColor", "TransparentColor"},
    {"tranAmount", "TransparencyFactor"}, {"bump", "Bump"},
    {"normal", "NormalMap"},            {"displace", "DisplacementColor"},
    {"vectorDisplace", "VectorDisplacementColor"},
};

inline constexpr const char *kUnityEffects[] = {"metallicUT", "albedoUT", "smoothUT", "emisUT",       "normalUT",
                                                "bumpUT",     "aoUT",     "detailMaskUT", "albedo2UT", "normal2UT"};

inline constexpr const char *kUnrealEffects[] = {"metallicUE", "baseUE", "roughUE", "specUE", "emisUE", "normalUE",
                                                 "bumpUE",     "aoUE",   "sssUE",   "ccUE",   "ccrUE",  "opacUE"};

// The FBX property an effect drives; null for any other text (exact, case-sensitive).
inline const char *EffectToFbxProperty(const char *effect)
{
    if (effect)
        for (const MaterialEffect &row : kMaterialEffects)
            if (std::strcmp(row.effect, effect) == 0)
                return row.property;
    return nullptr;
}

template <std::size_t N> const char *FindEffectIn(const char *const (&names)[N], const char *effect)
{
    if (effect)
        for (const char *name : names)
            if (std::strcmp(name, effect) == 0)
                return name;
    return nullptr;
}

inline const char *FindUnityEffect(const char *effect) { return FindEffectIn(kUnityEffects, effect); }
inline const char *FindUnrealEffect(const char *effect) { return FindEffectIn(kUnrealEffects, effect); }
