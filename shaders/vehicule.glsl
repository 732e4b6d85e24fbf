// Surface des véhicules, figurines et ouvrages : couleurs par face et normales plates des maillages,
// bande de roulement qui défile sur les chenilles, assombrissement des épaves, éclat d'un fanion.
uniform bool chenille;  // vrai sur le matériau des chenilles seulement
uniform float defil;    // distance parcourue ÷ 1,5 (par maillage)
uniform float epave;    // 0 intact … 1 épave calcinée (par maillage)
uniform float eclat;    // surcroît de luminosité (par maillage)

void surface(inout Surface s) {
  if (chenille) {
    // Patins de 0,25 m le long de la chenille (v_uv.y : position le long du véhicule).
    float phase = (v_uv.y + defil * 1.5) / 0.25;
    float creux = smoothstep(0.55, 0.65, fract(phase)) * (1.0 - smoothstep(0.9, 1.0, fract(phase)));
    s.albedo *= mix(1.35, 0.4, creux);
    s.rugosite = 0.95;
  }
  if (epave > 0.0) {
    // Peinture brûlée : la couleur tire vers un gris de suie, presque noir à 1.
    float lum = dot(s.albedo, vec3(0.299, 0.587, 0.114));
    vec3 suie = vec3(lum) * 0.25 + vec3(0.012, 0.01, 0.008);
    s.albedo = mix(s.albedo, suie, clamp(epave, 0.0, 1.0) * 0.9);
    s.rugosite = mix(s.rugosite, 1.0, clamp(epave, 0.0, 1.0));
  }
  if (eclat > 0.0) {
    s.albedo = mix(s.albedo, vec3(1.0), clamp(eclat, 0.0, 1.0) * 0.3);
    s.emission += s.albedo * eclat * 1.2;
  }
}
