// Eau de la rivière : bleu-vert profond, rides animées, gués plus clairs et peu profonds ;
// brouillard de guerre et marques comme sur le sol.
uniform float demi_carte;
uniform vec4 gues[8];
uniform int nb_gues;
uniform bool brouillard_actif;
uniform bool relief_actif;
uniform vec4 vision[32];
uniform int nb_vision;
uniform vec4 marques[40];
uniform vec4 marques_couleur[40];
uniform int nb_marques;
uniform float temps_jeu;
uniform sampler2D vue_relief;

vec3 vision_et_marques(vec3 c, vec2 p, float largeur) {
  vec2 uv = (p + demi_carte) / (2.0 * demi_carte);
  if (brouillard_actif) {
    float vu = 0.0;
    for (int i = 0; i < nb_vision && i < 32; ++i)
      vu = max(vu, 1.0 - smoothstep(vision[i].z * 0.92, vision[i].z, distance(p, vision[i].xy)));
    if (relief_actif) vu = min(vu, mix(0.35, 1.0, texture(vue_relief, uv).r));
    float gris = dot(c, vec3(0.3, 0.59, 0.11));
    c = mix(mix(vec3(gris), c, 0.35) * 0.45, c, vu);
  }
  for (int i = 0; i < nb_marques && i < 40; ++i) {
    float anneau = 1.0 - smoothstep(largeur * 0.5, largeur, abs(distance(p, marques[i].xy) - marques[i].z));
    c = mix(c, marques_couleur[i].rgb, clamp(anneau * marques_couleur[i].a, 0.0, 1.0));
  }
  return c;
}

void surface(inout Surface s) {
  vec2 p = v_monde.xz;
  float t = k_temps;
  vec3 c = vec3(0.16, 0.27, 0.30);
  float gue = 0.0;
  for (int i = 0; i < nb_gues && i < 8; ++i) {
    vec2 d = abs(p - gues[i].xy);
    gue = max(gue, 1.0 - smoothstep(gues[i].z * 0.7, gues[i].z * 1.1, d.y));
  }
  c = mix(c, vec3(0.36, 0.42, 0.38), gue * 0.6);
  // Rides : la normale ondule au fil du courant (vers +z).
  vec2 r = vec2(sin(p.x * 0.9 + t * 1.3) + sin(p.y * 0.35 - t * 1.9), cos(p.y * 0.6 - t * 1.5) + sin((p.x + p.y) * 0.5 + t));
  s.normale = normalize(vec3(r.x * 0.05, 1.0, r.y * 0.05));
  c = vision_et_marques(c, p, 1.5 * demi_carte / 750.0);
  s.albedo = lineaire(c);
  s.rugosite = 0.2;
}
