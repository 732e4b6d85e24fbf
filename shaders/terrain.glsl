// Sol du champ de bataille (et bordure) : herbe, champs, bois, village, route, sentiers, talus,
// gués, rives et pentes ; brouillard de guerre, cercles de vision, marques et calque de couvert.
// Le rendu logiciel exécute les deux côtés de chaque « if » : les morceaux de la bordure demandent la
// variante BORDURE, et le sol de la carte ne paie ni le bruit ni la rivière calculés hors de la carte ;
// sa distance à la route vient des sommets.
#define A_SOMMET
#inclure "champ_commun.glsl"
#ifdef ETAGE_SOMMET
#ifndef BORDURE
out float v_route;
#endif
void sommet(inout vec3 monde, inout vec3 normale) {
#ifndef BORDURE
  v_route = route_signee(monde.xz);
#endif
}
#endif
#ifdef ETAGE_FRAGMENT
#ifndef BORDURE
in float v_route;
#endif
// Les paramètres « bois » et « nb_bois » du matériau restent pour qui les lit ; le sol des bois vient
// du fond précalculé à partir des mêmes cercles.
uniform vec3 village;
uniform sampler2D detail;
uniform sampler2D grain;  // bruit fin qui se répète, 64 mailles de 6 m
uniform sampler2D fond;  // r sol des bois, g bruit lent de l'herbe, b rives, a loin de la rivière
uniform vec2 parcelle;
uniform sampler2D hache_parcelles;  // par parcelle (i − 32, j − 32) : r culture, g haie
uniform int style_sol;
uniform sampler2D calque;
uniform bool calque_actif;

void surface(inout Surface s) {
  vec2 p = v_monde.xz;
  // Longueur de sol, le long de x et de z, que couvre un pixel (hors de tout « if » : les dérivées).
  vec2 empreinte = vec2(fwidth(p.x), fwidth(p.y));
  vec3 n = normalize(v_normale);
  float E = echelle_carte();
  vec2 uv = (p + demi_carte) / (2.0 * demi_carte);
  bool realiste = style_sol == 1;
  // Ce qui ne change pas d'une image à l'autre vient du fond précalculé ; hors de la carte (bordure),
  // seuls le bruit lent et la rivière, calculés ici.
#ifdef BORDURE
  bool dans_carte = abs(p.x) < demi_carte && abs(p.y) < demi_carte;
  vec4 det = dans_carte ? texture(detail, uv) : vec4(0.0);
  vec4 fo;
  if (dans_carte) fo = texture(fond, uv);
  else {
    float d = dist_riviere(p);
    fo = vec4(0.0, fbm(p / (38.0 * E)), 1.0 - smoothstep(10.0 * E, 22.0 * E, d), smoothstep(30.0 * E, 60.0 * E, d));
  }
  float dr = dist_route(p);
#else
  vec4 det = texture(detail, uv);
  vec4 fo = texture(fond, uv);
  float dr = abs(v_route);
#endif

  // Herbe : deux verts mêlés par un bruit lent (plus uni dans le style d'origine).
  float b1 = fo.g, b2 = realiste ? texture(grain, p / (6.0 * 64.0)).r : 0.5;
  vec3 herbe_a = realiste ? vec3(0.36, 0.44, 0.22) : vec3(0.40, 0.52, 0.26);
  vec3 herbe_b = realiste ? vec3(0.46, 0.50, 0.27) : vec3(0.44, 0.55, 0.28);
  vec3 c = mix(herbe_a, herbe_b, realiste ? b1 : 0.5 + 0.3 * (b1 - 0.5));
  if (realiste) c *= 0.92 + 0.16 * b2;

  float d_vil = distance(p, village.xy);
  float foret = fo.r;

  // Champs en parcelles, loin des bois, du village et de la rivière.
  if (realiste) {
    vec2 q = p / parcelle;
    vec2 cell = floor(q);
    vec2 f = fract(q);
    vec4 hp = texelFetch(hache_parcelles, clamp(ivec2(cell) + 32, ivec2(0), ivec2(63)), 0);
    float h = hp.r;
    float bord = min(min(f.x, 1.0 - f.x), min(f.y, 1.0 - f.y)) * min(parcelle.x, parcelle.y);
    float champ = smoothstep(2.0, 5.0, bord) * (1.0 - foret) * smoothstep(village.z * 1.1, village.z * 1.5, d_vil) *
                  fo.a * step(0.35, h);
    vec3 teinte = h < 0.55 ? vec3(0.47, 0.38, 0.25) : (h < 0.75 ? vec3(0.66, 0.60, 0.33) : vec3(0.42, 0.50, 0.24));
    // Sillons d'à peu près 2,9 m (2π / 2,2), le long de x ou de z selon la parcelle. Filtrés selon leur
    // empreinte à l'écran : sous cinq pixels par période, ils s'effacent vers leur teinte moyenne, tout à
    // fait à deux ; plus loin, un pixel ne ferait qu'en tirer une valeur au hasard, un moiré qui
    // scintille dès que la caméra bouge. De près, rien ne change.
    bool selon_x = h < 0.6;
    float px_par_sillon = 6.2832 / (2.2 * max(selon_x ? empreinte.x : empreinte.y, 1e-4));
    float sillons = 0.9 + 0.1 * smoothstep(2.0, 5.0, px_par_sillon) * sin((selon_x ? p.x : p.y) * 2.2);
    c = mix(c, teinte * sillons * (0.94 + 0.12 * b2), champ * 0.85);
    // Haies sombres le long de quelques bords de parcelles.
    c = mix(c, vec3(0.25, 0.31, 0.15), (1.0 - smoothstep(0.8, 2.0, bord)) * step(0.6, hp.g) * (1.0 - foret) * 0.7);
  }

  // Sol des bois, village, rives.
  c = mix(c, realiste ? vec3(0.22, 0.26, 0.13) * (0.85 + 0.3 * b2) : vec3(0.25, 0.36, 0.17), foret);
  float vil = 1.0 - smoothstep(village.z * 0.75, village.z, d_vil);
  c = mix(c, realiste ? vec3(0.48, 0.45, 0.36) * (0.9 + 0.2 * b2) : vec3(0.55, 0.52, 0.42), vil * 0.8);
  c = mix(c, vec3(0.42, 0.38, 0.28), fo.b);

  // Pentes raides : terre et roche.
  float raide = 1.0 - smoothstep(0.72, 0.88, n.y);
  c = mix(c, vec3(0.45, 0.41, 0.34), raide * 0.8);

  // Talus, sentiers, gués (texture de détail), route.
  c = mix(c, vec3(0.40, 0.36, 0.22), det.g * 0.6);
  c = mix(c, realiste ? vec3(0.55, 0.46, 0.32) : vec3(0.62, 0.54, 0.38), det.r * 0.85);
  c = mix(c, vec3(0.6, 0.58, 0.52), det.b * 0.7);
  c = mix(c, vec3(0.58, 0.54, 0.46), 1.0 - smoothstep(6.0, 7.5, dr));  // accotements
  c = mix(c, realiste ? vec3(0.30, 0.30, 0.31) : vec3(0.36, 0.36, 0.37), 1.0 - smoothstep(4.6, 5.4, dr));
  if (realiste) c = mix(c, vec3(0.75, 0.74, 0.7), (1.0 - smoothstep(0.12, 0.3, dr)) * step(0.5, fract(p.x / 6.0)) * 0.6);

  // Calque de couvert (la bordure n'en a pas).
#ifndef BORDURE
  if (calque_actif) {
    vec4 k = texture(calque, uv);
    c = mix(c, k.rgb, k.a);
  }
#endif
  c = marques_au_sol(brouillard_de_guerre(c, p), p, 1.5 * E, true);
  s.albedo = lineaire(c);
  s.rugosite = 1.0;
}
#endif
