// Surface des cultures de la base : la teinte du champ (blanche au stock plein, terne quand il est
// vide) multiplie les couleurs des rangées ; de fines raies suivent les rangs de plantes.
uniform vec4 teinte;

void surface(inout Surface s) {
  s.albedo *= lineaire(teinte.rgb);
  float raie = 0.86 + 0.14 * sin(v_monde.x * 7.0 + sin(v_monde.z * 1.3) * 0.8);
  s.albedo *= raie;
  s.rugosite = 0.95;
}
