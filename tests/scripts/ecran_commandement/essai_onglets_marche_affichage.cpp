// Les onglets de la carrière et du marché dessinés sur le pilote « offscreen », en 1280×720 et 1920×1080, avec des
// fiches relevées telles quelles sur le serveur d'essai (un industriel qui a déposé, vendu, acheté à un autre
// joueur et à l'État, et accepté une commande d'État ; un compte neuf, sans carrière). Chaque onglet et chaque
// vue du marché : rien ne sort de la colonne, aucun texte n'est coupé, rien ne se chevauche, et une mise à jour
// sans changement ne refait rien. Les images vont dans « captures_onglets_marche ».
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "tests/commun/ecran_jeu_affichage.h"
#include "tests/commun/mise_en_page_essai.h"
#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecrans.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"

using essais::dedans;
using essais::verifier;

namespace {

using moteur::Json;
using moteur::Rect2D;

// Relevés du serveur d'essai (GET /v1/carriere, GET /v1/marche, et le stock de la base du même compte).
const char* const CARRIERE =
    R"~({"carriere":"industriel","carriere_nom":"Industriel","grade":1,"grade_nom":"Lieutenant","xp":0,"proc)~"
    R"~(hain_grade":"Capitaine","prochain_xp":400,"credits":177,"reputation":50,"campagnes_finies":0,"primes)~"
    R"~(":0,"titres":[],"noms":{"combattant":"Combattant","industriel":"Industriel"},"regles":{"combattant":)~"
    R"~(["Mène une compagnie dans les campagnes en ligne","Gagne XP et Crédits en bataille et en fin de camp)~"
    R"~(agne","Achète et vend au marché"],"industriel":["Tient un complexe (usines, dépôt, comptoir) exposé )~"
    R"~(aux frappes","Seul à prendre les commandes d'État","Achète et vend au marché"]},"changer_dans_s":864)~"
    R"~(00,"dotation":200})~";
// Adjacent raw strings join into one JSON text, and the cuts fall in the middle of words, so a
// space or line break added at the edge of a piece would end up inside a key or a value. The
// checks below lean on these figures: offers of 1, 12 and 2 lots (o3, o1, o2), the player's own
// offer o4 of 2 lots at 14, and rations with 49 left at the State.
const char* const MARCHE =
    R"~({"credits":177,"reputation":50,"carriere":"industriel","lot":10,"regles":{"taxe_pct":8,"frais_annonc)~"
    R"~(e_pct":1,"offres_actives":1,"offres_max":10,"ventes_jour":2,"ventes_jour_max":200,"achats_jour":22,")~"
    R"~(achats_jour_max":5000},"catalogue":[{"ressource":"minerai","nom":"minerai","reference":4,"prix_min":)~"
    R"~(2,"prix_max":12,"prix_etat":6,"etat_reste":50,"etat_max":50},{"ressource":"petrole","nom":"pétrole",)~"
    R"~("reference":5,"prix_min":3,"prix_max":15,"prix_etat":8,"etat_reste":50,"etat_max":50},{"ressource":")~"
    R"~(nourriture","nom":"nourriture","reference":4,"prix_min":2,"prix_max":12,"prix_etat":6,"etat_reste":5)~"
    R"~(0,"etat_max":50},{"ressource":"terres_rares","nom":"terres rares","reference":30,"prix_min":15,"prix)~"
    R"~(_max":90,"prix_etat":45,"etat_reste":50,"etat_max":50},{"ressource":"kervo","nom":"kervo","reference)~"
    R"~(":12,"prix_min":6,"prix_max":36,"prix_etat":18,"etat_reste":50,"etat_max":50},{"ressource":"carburan)~"
    R"~(t","nom":"carburant","reference":8,"prix_min":4,"prix_max":24,"prix_etat":12,"etat_reste":50,"etat_m)~"
    R"~(ax":50},{"ressource":"munitions","nom":"munitions","reference":10,"prix_min":5,"prix_max":30,"prix_e)~"
    R"~(tat":15,"etat_reste":50,"etat_max":50},{"ressource":"explosifs","nom":"explosifs","reference":14,"pr)~"
    R"~(ix_min":7,"prix_max":42,"prix_etat":21,"etat_reste":50,"etat_max":50},{"ressource":"composants","nom)~"
    R"~(":"composants","reference":20,"prix_min":10,"prix_max":60,"prix_etat":30,"etat_reste":50,"etat_max":)~"
    R"~(50},{"ressource":"rations","nom":"rations","reference":6,"prix_min":3,"prix_max":18,"prix_etat":9,"e)~"
    R"~(tat_reste":49,"etat_max":50}],"offres":[{"id":"o3","ressource":"minerai","lots":1,"prix":4,"vendeur")~"
    R"~(:"Vendeur4876eae8","carriere":"combattant","reputation":50,"expire_dans_s":86400},{"id":"o1","ressou)~"
    R"~(rce":"kervo","lots":12,"prix":11,"vendeur":"Vendeur4876eae8","carriere":"combattant","reputation":50)~"
    R"~(,"expire_dans_s":86400},{"id":"o2","ressource":"kervo","lots":2,"prix":13,"vendeur":"Vendeur4876eae8)~"
    R"~(","carriere":"combattant","reputation":50,"expire_dans_s":86400}],"mes_offres":[{"id":"o4","ressourc)~"
    R"~(e":"kervo","lots":2,"prix":14,"expire_dans_s":21600}],"depot":{"minerai":{"unites":0,"bloque":0},"pe)~"
    R"~(trole":{"unites":0,"bloque":0},"nourriture":{"unites":0,"bloque":0},"terres_rares":{"unites":0,"bloq)~"
    R"~(ue":0},"kervo":{"unites":40,"bloque":0},"carburant":{"unites":0,"bloque":0},"munitions":{"unites":20)~"
    R"~(,"bloque":0},"explosifs":{"unites":0,"bloque":0},"composants":{"unites":0,"bloque":0},"rations":{"un)~"
    R"~(ites":0,"bloque":0}},"depot_capacite":500,"commandes":[{"id":"c1","ressource":"carburant","lots":4,")~"
    R"~(prix":10,"a_moi":true,"echeance_dans_s":7200,"delai_s":7200,"expire_dans_s":0},{"id":"c2","ressource)~"
    R"~(":"nourriture","lots":5,"prix":5,"a_moi":false,"echeance_dans_s":0,"delai_s":7200,"expire_dans_s":21)~"
    R"~(600},{"id":"c3","ressource":"petrole","lots":3,"prix":7,"a_moi":false,"echeance_dans_s":0,"delai_s":)~"
    R"~(7200,"expire_dans_s":21600}],"livraisons":[{"unites":10,"ressource":"kervo","source":"joueur","arriv)~"
    R"~(ee_dans_s":300},{"unites":10,"ressource":"rations","source":"etat","arrivee_dans_s":600}],"journal":)~"
    R"~([]})~";
// A flat object of numbers, with no nesting: the test reads every value as a double and writes it
// under the same key in the campaign's stock.
const char* const RESSOURCES =
    R"~({"carburant":600.0,"composants":200.0,"energie":300.0,"explosifs":80.0,"kervo":1440.0,"minerai":500.)~"
    R"~(0,"munitions":580.0,"nourriture":400.0,"petrole":500.0,"rations":600.0,"terres_rares":40.0})~";
// Les mêmes pour un compte neuf, sans carrière.
const char* const CARRIERE_NEUVE =
    R"~({"carriere":"","carriere_nom":"","grade":1,"grade_nom":"Lieutenant","xp":0,"prochain_grade":"Capitai)~"
    R"~(ne","prochain_xp":400,"credits":0,"reputation":50,"campagnes_finies":0,"primes":0,"titres":[],"noms")~"
    R"~(:{"combattant":"Combattant","industriel":"Industriel"},"regles":{"combattant":["Mène une compagnie d)~"
    R"~(ans les campagnes en ligne","Gagne XP et Crédits en bataille et en fin de campagne","Achète et vend )~"
    R"~(au marché"],"industriel":["Tient un complexe (usines, dépôt, comptoir) exposé aux frappes","Seul à p)~"
    R"~(rendre les commandes d'État","Achète et vend au marché"]},"changer_dans_s":0,"dotation":200})~";
// The catalogue keeps its ten goods while offers, orders and deliveries are empty, so the views
// have to show empty lists next to a market that does have prices.
const char* const MARCHE_NEUF =
    R"~({"credits":0,"reputation":50,"carriere":"","lot":10,"regles":{"taxe_pct":8,"frais_annonce_pct":1,"of)~"
    R"~(fres_actives":0,"offres_max":10,"ventes_jour":0,"ventes_jour_max":200,"achats_jour":0,"achats_jour_m)~"
    R"~(ax":5000},"catalogue":[{"ressource":"minerai","nom":"minerai","reference":4,"prix_min":2,"prix_max":)~"
    R"~(12,"prix_etat":6,"etat_reste":50,"etat_max":50},{"ressource":"petrole","nom":"pétrole","reference":5)~"
    R"~(,"prix_min":3,"prix_max":15,"prix_etat":8,"etat_reste":50,"etat_max":50},{"ressource":"nourriture",")~"
    R"~(nom":"nourriture","reference":4,"prix_min":2,"prix_max":12,"prix_etat":6,"etat_reste":50,"etat_max":)~"
    R"~(50},{"ressource":"terres_rares","nom":"terres rares","reference":30,"prix_min":15,"prix_max":90,"pri)~"
    R"~(x_etat":45,"etat_reste":50,"etat_max":50},{"ressource":"kervo","nom":"kervo","reference":12,"prix_mi)~"
    R"~(n":6,"prix_max":36,"prix_etat":18,"etat_reste":50,"etat_max":50},{"ressource":"carburant","nom":"car)~"
    R"~(burant","reference":8,"prix_min":4,"prix_max":24,"prix_etat":12,"etat_reste":50,"etat_max":50},{"res)~"
    R"~(source":"munitions","nom":"munitions","reference":10,"prix_min":5,"prix_max":30,"prix_etat":15,"etat)~"
    R"~(_reste":50,"etat_max":50},{"ressource":"explosifs","nom":"explosifs","reference":14,"prix_min":7,"pr)~"
    R"~(ix_max":42,"prix_etat":21,"etat_reste":50,"etat_max":50},{"ressource":"composants","nom":"composants)~"
    R"~(","reference":20,"prix_min":10,"prix_max":60,"prix_etat":30,"etat_reste":50,"etat_max":50},{"ressour)~"
    R"~(ce":"rations","nom":"rations","reference":6,"prix_min":3,"prix_max":18,"prix_etat":9,"etat_reste":50)~"
    R"~(,"etat_max":50}],"offres":[],"mes_offres":[],"depot":{"minerai":{"unites":0,"bloque":0},"petrole":{")~"
    R"~(unites":0,"bloque":0},"nourriture":{"unites":0,"bloque":0},"terres_rares":{"unites":0,"bloque":0},"k)~"
    R"~(ervo":{"unites":0,"bloque":0},"carburant":{"unites":0,"bloque":0},"munitions":{"unites":0,"bloque":0)~"
    R"~(},"explosifs":{"unites":0,"bloque":0},"composants":{"unites":0,"bloque":0},"rations":{"unites":0,"bl)~"
    R"~(oque":0}},"depot_capacite":500,"commandes":[],"livraisons":[],"journal":[]})~";


// The steps share one screen and one pair of fiches per size, so their order counts: a block that
// loads an altered fiche changes what the next one sees until the recorded fiche is loaded again.
// An ASSERT that fails in the body ends the whole test, second size included.
TEST(OngletsMarcheImages, ChaqueOngletEtChaqueVueAuxDeuxTailles) {
  // The skip returns before the folder is touched, so a run without a display leaves the earlier
  // images in place.
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "pas d'affichage (SDL_VIDEODRIVER=offscreen attendu)";
  const std::filesystem::path dossier = std::filesystem::current_path() / "captures_onglets_marche";
  // Emptied first: the check on each PNG is that the file exists, and an image left by an earlier
  // run would satisfy it.
  std::filesystem::remove_all(dossier);
  std::filesystem::create_directories(dossier);
  for (const glm::ivec2 taille : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080)}) {
    const glm::vec2 fen(taille);
    const std::string rendu = std::to_string(taille.x) + "x" + std::to_string(taille.y);
    // A new game for each size, destroyed at the end of the pass. The references taken from it
    // below are valid only within that pass.
    essais::EcranJeuAffichage jeu_ouvert;
    ASSERT_TRUE(jeu_ouvert.ouvrir(taille)) << jeu_ouvert.erreur;
    moteur::Fenetre& fenetre = jeu_ouvert.fenetre;
    moteur::Arbre& arbre = jeu_ouvert.arbre;
    auto* r = arbre.service<jeu::Reseau>();
    auto* cmd = arbre.service<jeu::Commandement>();
    auto* c = arbre.service<jeu::Campagne>();
    c->pret = true;
    c->nouvelle_base("arvel");
    c->accel = 0.0;
    // Kept in a named variable because the loop walks the parsed object in place.
    const Json stock = moteur::json_lire(RESSOURCES);
    // Written after nouvelle_base, so the recorded amounts replace whatever the new base put under
    // the same keys.
    for (const auto& [res, q] : stock.items()) c->ressources[res] = q.get<double>();
    r->mode = "en_ligne";
    r->adresse = "https://127.0.0.1:1";  // personne n'écoute : les relectures échouent, les fiches restent
    r->file.envoi_auto = false;
    cmd->disponible = true;
    // Les fiches passent par leur lecteur, comme une réponse du serveur.
    auto prendre = [&](bool (jeu::Commandement::*prise)(const Json&, std::string&), const char* corps) {
      const Json j = moteur::json_lire(corps);
      std::string raison;
      // The member pointer lets one helper serve both the career and the market reader. The
      // parentheses are required, since a call binds tighter than ->*. A refused fiche is reported
      // with its reason, but the test goes on.
      EXPECT_TRUE((cmd->*prise)(j, raison)) << raison;
    };
    prendre(&jeu::Commandement::prendre_carriere, CARRIERE);
    prendre(&jeu::Commandement::prendre_marche, MARCHE);
    // The helper records a refusal without stopping, so this is where the test stops if either
    // fiche is missing before the screen opens.
    ASSERT_TRUE(cmd->fiche_carriere && cmd->fiche_marche);
    // The first photo is taken without a call to ouvrir, so it relies on the tab named here.
    cmd->ouvrir_ecran("base_arriere", "carriere");
    moteur::Lien<jeu::EcranCommandement> e;
    // Prêt quand la première lecture a échoué ; une borne large, une machine chargée peut être lente à le dire.
    for (int i = 0; i < 30000 && !(e && e->pret); ++i) {
      // The screen may not be the current one yet, so the cast below is tried again after each
      // frame until it finds the right type.
      arbre.image(0.016);
      if (!e) e = dynamic_cast<jeu::EcranCommandement*>(arbre.ecran_courant());
      // Frames alone would spin through the loop in little real time. With at least 1 ms per pass,
      // 30000 passes leave about 30 s for the failed read to come back.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(e && e->pret) << rendu;

    // An ASSERT in this lambda leaves the lambda and not the test: a view without content is
    // reported, its other checks are skipped, and the next view is still photographed.
    auto photo = [&](const std::string& nom) {
      // Positions are read after three frames, so that a view just opened has time to be built and
      // laid out before it is measured.
      for (int i = 0; i < 3; ++i) arbre.image(0.016);
      ASSERT_GT(e->contenu->nombre_enfants(), 0u) << nom;
      std::vector<std::string> fautes;
      // La colonne de l'écran est celle de la ligne du haut : la zone qui défile grandit avec un contenu trop large.
      const Rect2D colonne = e->ligne_haut->rect_global();
      // Only the horizontal limits come from the column. Vertically the whole window is allowed,
      // from 0 to 720 or 1080, because the scrolling area lies below the top line.
      if (!dedans(e->defile->rect_global(), Rect2D{{colonne.position.x, 0.0f}, {colonne.taille.x, fen.y}}))
        ADD_FAILURE() << nom << " " << rendu << " : la zone qui défile sort de la colonne";
      // The faults are gathered and then reported one by one without stopping, so a single run
      // shows every fault of the view, with its name and the window size.
      verifier(*e->contenu, colonne, fautes);
      for (const std::string& f : fautes) ADD_FAILURE() << nom << " " << rendu << " : " << f;
      // Au repos : une mise à jour sans changement garde les mêmes composants.
      const moteur::Noeud* premier = e->contenu->enfant(0);
      // A copy, not a reference: the screen may rewrite its own value during the update, and the
      // comparison needs the one from before.
      const std::string empreinte = e->_empreinte;
      // Announces a change although the fiches are the same. The next frame lets the screen react.
      // The first child must then be the same object, which shows a rebuild even when the texts
      // are identical, and the fingerprint must be equal.
      cmd->change.emettre();
      arbre.image(0.016);
      EXPECT_EQ(e->contenu->enfant(0), premier) << nom << " " << rendu;
      EXPECT_EQ(e->_empreinte, empreinte) << nom << " " << rendu;
      // The height is enough to tell the two sizes apart (carriere_720.png, carriere_1080.png). A
      // view photographed twice in one pass needs its own suffix, such as _fin or _neuf, or the
      // second image would overwrite the first.
      const std::string png = (dossier / (nom + "_" + std::to_string(taille.y) + ".png")).string();
      // The capture is taken from a coming frame, so frames must run after the request, ten at
      // most. If it is still not ready, the missing file is what makes the check fail.
      auto f = fenetre.capturer_png_suivante(png);
      for (int i = 0; i < 10 && !f.pret(); ++i) arbre.image(0.016);
      EXPECT_TRUE(std::filesystem::exists(png)) << png;
    };
    photo("carriere");
    cmd->lancer(e->ouvrir("marche"));
    for (const char* vue : {"annonces", "vendre", "depot", "etat", "livraisons"}) {
      e->ouvrir_vue(vue);
      // The explicit std::string is needed: two char pointers cannot be added.
      photo(std::string("marche_") + vue);
    }
    // Les deux vues plus hautes que l'écran, défilées au bout : les commandes d'État, les dernières marchandises.
    for (const char* vue : {"depot", "etat"}) {
      e->ouvrir_vue(vue);
      // One frame first, so that the view has its new height: the end to scroll to depends on it.
      arbre.image(0.016);
      e->defile->defiler_a_la_fin();
      photo(std::string("marche_") + vue + "_fin");
      // Read after photo, which has also announced a change, so the scroll position must survive
      // that update. A value of 0 would mean that the view fits in the window and that the image
      // merely repeats the top.
      EXPECT_GT(e->defile->defilement_v(), 0.0f) << vue << " " << rendu;
    }
    // Un compte neuf : « Choisir » sur les deux cartes, la dotation, l'avertissement du marché, les listes vides.
    prendre(&jeu::Commandement::prendre_carriere, CARRIERE_NEUVE);
    prendre(&jeu::Commandement::prendre_marche, MARCHE_NEUF);
    cmd->lancer(e->ouvrir("carriere"));
    photo("carriere_neuf");
    cmd->lancer(e->ouvrir("marche"));
    // These views draw the lists that are empty in the new fiche: offers, State orders and
    // deliveries.
    for (const char* vue : {"annonces", "etat", "livraisons"}) {
      e->ouvrir_vue(vue);
      photo(std::string("marche_") + vue + "_neuf");
    }
    // Only the career is put back here. The market stays that of the new account until the next
    // block loads its own.
    prendre(&jeu::Commandement::prendre_carriere, CARRIERE);

    // Une fiche sans les pourcentages : l'en-tête dit 0 % de taxe, l'estimation compte 1 % et 8 %.
    {
      Json sans = moteur::json_lire(MARCHE);
      // The keys are removed rather than set to 0, because a rate of 0 is a real value: with 0 %
      // of tax the estimate would count no tax at all.
      sans["regles"].erase("taxe_pct");
      sans["regles"].erase("frais_annonce_pct");
      // The temporary string lives until the end of the full expression, so the pointer is valid
      // for the whole call, and the helper has parsed the text before it returns.
      prendre(&jeu::Commandement::prendre_marche, moteur::json_compact(sans).c_str());
    }
    e->ouvrir_vue("vendre");
    arbre.image(0.016);
    // Reads the labels placed directly under the content and does not go down into nested
    // containers, so the header line looked for below has to be one of those.
    const std::string lignes = [&] {
      std::string t;
      for (const auto& x : e->contenu->enfants())
        if (const auto* l = dynamic_cast<const moteur::Etiquette*>(x.get())) t += l->texte() + "\n";
      return t;
    }();
    EXPECT_NE(lignes.find("taxe 0 % à la vente"), std::string::npos) << lignes;
    auto* estimation = dynamic_cast<moteur::Etiquette*>(e->contenu->trouver_descendant("Estimation"));
    // Fatal, because the pointer is dereferenced just after. It is null if no node has this name
    // or if the node is not a label.
    ASSERT_NE(estimation, nullptr);
    // With the default rates on 60 Credits: 1 % is 0.6, rounded to 1; 8 % is 4.8, rounded to 5; 60
    // - 1 - 5 = 54. A form that started with another quantity or price would change this sentence.
    EXPECT_EQ(estimation->texte(),
              "Si tout se vend : 60 Crédits, moins 1 de frais d'annonce (payés tout de suite) et 5 de taxe, soit 54.");
    // Puts the rates back before the announcements are checked.
    prendre(&jeu::Commandement::prendre_marche, MARCHE);

    // Les boutons d'achat suivent les lots de chaque annonce : 1 lot, 12 lots, 2 lots (relevés).
    e->ouvrir_vue("annonces");
    arbre.image(0.016);
    // Names are built from the offer and the number of lots bought. With 1 lot, o3 has a single
    // button; o1 has 12 lots and offers 1 and 5; o2 has 2 lots and offers 1 and 2.
    for (const char* nom : {"Acheter_o3_1", "Acheter_o1_1", "Acheter_o1_5", "Acheter_o2_1", "Acheter_o2_2"})
      EXPECT_NE(e->contenu->trouver_descendant(nom), nullptr) << nom;
    EXPECT_EQ(e->contenu->trouver_descendant("Acheter_o3_2"), nullptr);
    // Les lignes des annonces : la marchandise en tête avec sa capitale, « 1 lot » au singulier, et pas de
    // parenthèse vide pour un vendeur qui n'a pas encore de carrière.
    {
      Json sans = moteur::json_lire(MARCHE);
      // Only the first offer, o3, loses its seller's career. The other two keep theirs, so both
      // ways of writing a seller appear in the same view.
      sans["offres"][0]["carriere"] = "";
      prendre(&jeu::Commandement::prendre_marche, moteur::json_compact(sans).c_str());
    }
    // The view is already open, so the change is announced by hand and one frame is run before the
    // labels are read.
    cmd->change.emettre();
    arbre.image(0.016);
    std::string annonces;
    // A std::function and not auto, because the lambda calls itself by name. It holds the text and
    // itself by reference, so both must outlive the calls. Children are read in order and null
    // ones are skipped.
    const std::function<void(const moteur::Noeud&)> lire = [&](const moteur::Noeud& n) {
      if (const auto* l = dynamic_cast<const moteur::Etiquette*>(&n)) annonces += l->texte() + "\n";
      for (std::size_t i = 0; i < n.nombre_enfants(); ++i)
        if (const moteur::Noeud* x = n.enfant(i)) lire(*x);
    };
    lire(*e->contenu);
    // The seller without a career can only come from o3, and the last text comes from the player's
    // own offer, o4.
    for (const char* attendu : {"Minerai · 1 lot · 4 Cr le lot", "Vendeur4876eae8 (rép. 50)", "Kervo · 12 lots · 11 Cr",
                                "Vendeur4876eae8 (combattant, rép. 50)", "Kervo · 2 lots à 14 Cr"})
      EXPECT_NE(annonces.find(attendu), std::string::npos) << attendu << "\n" << annonces;
    // Plain, case-sensitive searches: "Minerai ·" does not match "minerai ·". But "1 lots" would
    // also be found in "11 lots" or "21 lots", so no quantity in the recorded offers should end in
    // 1 except 1 itself.
    for (const char* faute : {"1 lots", "(, ", "minerai ·", "kervo ·"})
      EXPECT_EQ(annonces.find(faute), std::string::npos) << faute << "\n" << annonces;
    prendre(&jeu::Commandement::prendre_marche, MARCHE);
    // The choice stops at 5 lots: an offer of 12 has no button to take it whole.
    EXPECT_EQ(e->contenu->trouver_descendant("Acheter_o1_12"), nullptr);
    // Les rations épuisées à l'État pour aujourd'hui : leur bouton seul est coupé.
    e->ouvrir_vue("etat");
    {
      Json epuise = moteur::json_lire(MARCHE);
      // Taken by reference so that the entry changes inside the document; a copy would leave the
      // rations at 49.
      for (Json& x : epuise["catalogue"])
        if (x["ressource"] == "rations") x["etat_reste"] = 0;
      prendre(&jeu::Commandement::prendre_marche, moteur::json_compact(epuise).c_str());
    }
    // The view was opened before this fiche was loaded, so the drop from 49 to 0 has to reach
    // buttons already on screen.
    cmd->change.emettre();
    arbre.image(0.016);
    for (const char* res : jeu::EcranCommandement::MARCHANDISES) {
      auto* b = dynamic_cast<moteur::Bouton*>(e->contenu->trouver_descendant(std::string("Etat_") + res));
      ASSERT_NE(b, nullptr) << res;
      // Both directions are checked: rations must be disabled and every other good enabled. The
      // std::string compares the text, where two char pointers would compare addresses.
      EXPECT_EQ(b->desactive(), std::string(res) == "rations") << res;
    }
    // Detaches the display from the tree while the window still exists, before the end of the pass
    // destroys the game.
    arbre.regler_affichage(nullptr);
  }
  // The arguments belong to the whole process, so they are set back to a single entry for the
  // tests that run after this one in the same program.
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
}

}  // namespace
