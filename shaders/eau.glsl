// Eau de la rivière : bleu-vert profond, rides animées, gués plus clairs et peu profonds ;
// brouillard de guerre comme sur le sol, marques en anneaux simples (sans leur style).
#inclure "champ_commun.glsl"
uniform vec4 gues[8];
uniform int nb_gues;

void surface(inout Surface s) {
  vec2 p = v_monde.xz;
  // L'eau s'arrête sur la rive exacte (là où le lit remonte au niveau de l'eau), et non sur les mailles
  // du sol, grossières au loin.
  float lit = echelle_carte() > 1.5 ? 30.0 : 14.0;
  if (dist_riviere(p) > lit) discard;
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
  c = marques_au_sol(brouillard_de_guerre(c, p), p, 1.5 * echelle_carte(), false);
  s.albedo = lineaire(c);
  s.rugosite = 0.2;
}
